#include "HistoryRead.h"

#include <QCryptographicHash>

QByteArray HistoryRead::sha256(const QByteArray& content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
}
