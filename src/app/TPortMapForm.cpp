/*
 * Builds the "Порты" dialog: two read-only tables with one whole row selectable at a time, one
 * listing serial devices and one listing COM1..PortMap::PortCount. The tables are filled from a
 * PortMap built from the program directory and the two device roots. Every listing, assignment and
 * removal constructs a new PortMap instead of keeping one, so nothing is cached between clicks.
 * Assign and unassign pass a 1-based COM number to PortMap, show any error text it returns, then
 * refill only the port table and keep its selected row. setDeviceRoots takes effect only for
 * listings made after it, so it must precede ShowModal.
 */
#include "TPortMapForm.h"

#include "Accessibility.h"
#include "MessageBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int InitialWidth = 640;
constexpr int InitialHeight = 520;
const QString ChooseBoth = QStringLiteral("Выберите устройство и COM порт.");
const QString ChoosePort = QStringLiteral("Выберите COM порт.");

// Whole rows are selected, one at a time, so selectedRow's first selected row is the only one.
// Editing is off, so the text in the model stays what PortMap reported.
QTableView* makeView(QStandardItemModel* model, QWidget* parent, const char* name)
{
    auto* view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

QPushButton* makeButton(const QString& caption, QWidget* parent, const char* name)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

TPortMapForm::TPortMapForm(const QString& programDir, QWidget* mainWindow)
    : QDialog(mainWindow), m_programDir(programDir)
{
    setObjectName(QStringLiteral("PortMapForm"));
    setWindowTitle(QStringLiteral("Порты"));
    resize(InitialWidth, InitialHeight);

    // The column counts match the enums in the header: DeviceName and DeviceNode are 0 and 1, and
    // PortName, PortDevice and PortState are 0 to 2.
    m_devices = new QStandardItemModel(0, 2, this);
    m_devices->setHorizontalHeaderLabels({QStringLiteral("Устройство"), QStringLiteral("Узел")});
    m_ports = new QStandardItemModel(0, 3, this);
    m_ports->setHorizontalHeaderLabels({QStringLiteral("Порт"), QStringLiteral("Устройство"), QStringLiteral("Состояние")});

    L_Devices = new QLabel(QStringLiteral("Последовательные устройства:"), this);
    L_Devices->setObjectName(QStringLiteral("L_Devices"));
    Grid_Devices = makeView(m_devices, this, "Grid_Devices");
    L_Devices->setBuddy(Grid_Devices);
    L_Ports = new QLabel(QStringLiteral("COM порты:"), this);
    L_Ports->setObjectName(QStringLiteral("L_Ports"));
    Grid_Ports = makeView(m_ports, this, "Grid_Ports");
    L_Ports->setBuddy(Grid_Ports);
    L_States = new QLabel(PortMap::stateExplanation(), this);
    L_States->setObjectName(QStringLiteral("L_States"));
    L_States->setWordWrap(true);
    FB_Assign = makeButton(QStringLiteral("Назначить"), this, "FB_Assign");
    FB_Unassign = makeButton(QStringLiteral("Снять назначение"), this, "FB_Unassign");
    FB_Refresh = makeButton(QStringLiteral("Обновить"), this, "FB_Refresh");
    FB_Close = makeButton(QStringLiteral("Закрыть"), this, "FB_Close");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FB_Assign);
    buttons->addWidget(FB_Unassign);
    buttons->addWidget(FB_Refresh);
    buttons->addStretch();
    buttons->addWidget(FB_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(L_Devices);
    // The device table gets one share of the spare height and the port table two, because the port
    // table always holds PortCount rows.
    layout->addWidget(Grid_Devices, 1);
    layout->addWidget(L_Ports);
    layout->addWidget(Grid_Ports, 2);
    layout->addWidget(L_States);
    layout->addLayout(buttons);

    connect(FB_Assign, &QPushButton::clicked, this, &TPortMapForm::FB_AssignClick);
    connect(FB_Unassign, &QPushButton::clicked, this, &TPortMapForm::FB_UnassignClick);
    connect(FB_Refresh, &QPushButton::clicked, this, &TPortMapForm::FB_RefreshClick);
    // Close only accepts the dialog. Nothing is left to store, because each assignment or removal
    // was handed to PortMap when its button was pressed.
    connect(FB_Close, &QPushButton::clicked, this, &QDialog::accept);
    Accessibility::describeControls(this);
}

void TPortMapForm::setDeviceRoots(const QString& devRoot, const QString& byIdRoot)
{
    m_devRoot = devRoot;
    m_byIdRoot = byIdRoot;
}

void TPortMapForm::ShowModal()
{
    // Refreshing before exec makes each opening show the current devices and links. exec blocks
    // until Close or the window's close button ends the dialog.
    FB_RefreshClick();
    exec();
}

void TPortMapForm::FB_RefreshClick()
{
    fillDevices();
    fillPorts();
}

void TPortMapForm::fillDevices()
{
    // Removing rowCount rows from row 0 empties the model; on an empty model this does nothing.
    m_devices->removeRows(0, m_devices->rowCount());
    for (const PortMap::Device& device : PortMap(m_programDir, m_devRoot, m_byIdRoot).devices())
        m_devices->appendRow({new QStandardItem(device.path), new QStandardItem(device.target)});
    // Only the first column is sized to its contents; the last column stretches to the view's
    // width anyway.
    Grid_Devices->resizeColumnToContents(DeviceName);
}

void TPortMapForm::fillPorts()
{
    // The row is remembered before the rows are removed, because removing them drops the
    // selection. The rows are rebuilt in the same COM1-first order, so the same index names the
    // same COM number afterwards.
    const int selected = selectedRow(Grid_Ports);
    m_ports->removeRows(0, m_ports->rowCount());
    const PortMap map(m_programDir, m_devRoot, m_byIdRoot);
    // Row r holds COM(r+1), which is why assign and unassign pass port + 1. For example, the third
    // row is index 2, and PortMap receives 3 for COM3.
    for (int number = 1; number <= PortMap::PortCount; ++number) {
        const PortMap::Assignment port = map.assignment(number);
        m_ports->appendRow({new QStandardItem(QStringLiteral("COM%1").arg(number)), new QStandardItem(port.device),
                            new QStandardItem(PortMap::stateText(port))});
    }
    Grid_Ports->resizeColumnToContents(PortName);
    Grid_Ports->resizeColumnToContents(PortDevice);
    if (selected >= 0)
        Grid_Ports->selectRow(selected);
}

int TPortMapForm::selectedRow(const QTableView* view) const
{
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    // Returns -1 when no row is selected; single selection means at most one row comes back.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TPortMapForm::FB_AssignClick()
{
    const int device = selectedRow(Grid_Devices);
    const int port = selectedRow(Grid_Ports);
    // An assignment needs both a device and a port, so with either missing only the hint is shown
    // and PortMap is not touched.
    if (device < 0 || port < 0) {
        MessageBox::show(this, ChooseBoth, MessageBox::Icon::Information);
        return;
    }
    // The path is the DeviceName column's text, which is the device.path that fillDevices wrote
    // there.
    const QString path = m_devices->item(device, DeviceName)->text();
    // An empty string means the change was made; any other text is the message to show.
    const QString error = PortMap(m_programDir, m_devRoot, m_byIdRoot).assign(port + 1, path);
    if (!error.isEmpty())
        MessageBox::error(this, error);
    // The ports are refilled even after an error, so the table shows whatever PortMap now reports.
    // The device list is not refilled, because an assignment changes only the ports' columns.
    fillPorts();
}

void TPortMapForm::FB_UnassignClick()
{
    const int port = selectedRow(Grid_Ports);
    if (port < 0) {
        MessageBox::show(this, ChoosePort, MessageBox::Icon::Information);
        return;
    }
    const QString error = PortMap(m_programDir, m_devRoot, m_byIdRoot).unassign(port + 1);
    if (!error.isEmpty())
        MessageBox::error(this, error);
    // The port table is refilled as after an assignment, and the selection stays on the same COM
    // row.
    fillPorts();
}
