/*
 * Builds the modal settings dialog that shows a ConfigBlock for one or two circuits, lets the user
 * edit it, and serves as the SettingsExchange host for reads and writes. The constructor creates
 * the top controls and two identical circuit groups whose controls carry the circuit digit in
 * their names, and every later access finds them through circuitControl by prefix plus digit. Each
 * show calls FillControls, which empties the controls while nothing is loaded, or else fills
 * circuit 1 and, for the two-circuit model, circuit 2 from Block. collectControls copies the edits
 * back into Block, while the pump boxes write into Block on every change. m_busy, m_stopRequested
 * and m_closeRequested link a running transfer to the close box: reject only sets flags, and
 * closeIfAsked closes once the read or write returns.
 */
#include "TOptionsForm.h"

#include "Accessibility.h"
#include "AppFont.h"
#include "DumpFileDialog.h"
#include "ArchiveInterval.h"
#include "CircuitKind.h"
#include "CircuitTitle.h"
#include "IntSpinBox.h"
#include "LinkSetup.h"
#include "MessageBox.h"
#include "PumpMode.h"
#include "SettingsExchange.h"
#include "ShiftKey.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

// Window title; the texts after it are the status and captions that FillControls, emptyControls,
// fillCircuit and pumpModeUpdate put on the controls.
const QString Title = QStringLiteral("Настройка ЗУЛАН");
const QString NotLoadedStatus = QStringLiteral("Настройки не загружены");
const QString BadKind = QStringLiteral("Не правильно установлен тип схемы");
const QString Absent = QStringLiteral("Отсутствует");
const QString KindSeparator = QStringLiteral(" - ");
const QString SwitchOnTemperature = QStringLiteral("Температура включения (°C)");
const QString SwitchOnHour = QStringLiteral("Время включения (ч)");

// Limits of the fields whose range the window sets as it fills them.
constexpr int NormMinimum = 18;
constexpr int NormMaximum = 125;
// Range of the minimum control temperature as shown; the stored byte is shifted by
// ConfigBlock::MinKontrTempBias on the way in and out.
constexpr int MinKontrTempMinimum = -50;
constexpr int MinKontrTempMaximum = 50;
// The P coefficient is shown as the stored value divided by ConfigBlock::PkScale, with one decimal
// and a step of 0.1.
constexpr double PkMaximum = 25.5;
constexpr double PkStep = 0.1;
constexpr int PkDecimals = 1;
constexpr double CoefficientMaximum = 255;

// Layout of the client area, in pixels.
constexpr int Margin = 8;
constexpr int RadioTop = 8;
constexpr int RadioSpacing = 24;
constexpr int ButtonLeft = 100;
constexpr int ButtonWidth = 236;
constexpr int ButtonHeight = 23;
// The interval label sits at this height and its list 3 pixels higher.
constexpr int IntervalTop = 62;
constexpr int IntervalLeft = 196;
constexpr int IntervalWidth = 140;
// L_Msg spans the whole window width at this height; setWindowWidth resets its geometry whenever
// the width changes.
constexpr int MsgTop = 88;
constexpr int MsgHeight = 20;
constexpr int MsgPixelSize = 16;
// Both circuit groups start here and run to DesignedHeight less half a Margin: 368 - 110 - 4 = 254
// pixels tall.
constexpr int GroupTop = 110;
// Circuit 2 starts right of the one-circuit window's edge, and ends at the designed width.
constexpr int GroupLeft1 = 3;
constexpr int GroupWidth1 = 338;
constexpr int GroupLeft2 = 345;
constexpr int GroupWidth2 = 335;
constexpr int SpinWidth = 46;
constexpr int CoefficientWidth = 54;
constexpr int GroupPadding = 4;
constexpr int PumpSidePadding = 1;
constexpr int Spacing = 4;
constexpr int ColumnGap = 6;
constexpr int ListPadding = 16;
// Message colours: red text on a filled background, which shows only because L_Msg has
// setAutoFillBackground on.
const QColor MsgText(Qt::red);
const QColor MsgBackground(192, 220, 192);

// Sets the object name that circuitControl and findChild later look up, and returns the same
// pointer so creation and naming fit in one expression.
template <typename W>
W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Appends the circuit digit: ("FSEF_Pk", 2) gives "FSEF_Pk2", the same name circuitControl builds
// from prefix and circuit.
QString circuitName(const char* prefix, int circuit)
{
    return QLatin1String(prefix) + QString::number(circuit);
}

// With a field, setBuddy ties the label to it, which SetCircuitText uses to rename the field's
// accessible name; unit labels pass nullptr and get no buddy.
QLabel* fieldLabel(QWidget* parent, const QString& name, const QString& text, QWidget* field)
{
    auto* label = named(new QLabel(text, parent), name);
    if (field)
        label->setBuddy(field);
    return label;
}

// The range always starts at 0; only its top, step and decimals vary between coefficients.
QDoubleSpinBox* fractionalField(QWidget* parent, const QString& name, double maximum, double step, int decimals)
{
    auto* field = named(new QDoubleSpinBox(parent), name);
    field->setDecimals(decimals);
    field->setRange(0, maximum);
    field->setSingleStep(step);
    field->setFixedWidth(CoefficientWidth);
    return field;
}

// Only the name and width are set; the range comes later from SetCircuitRange, or from setRange
// for the off-time box.
IntSpinBox* integerField(QWidget* parent, const QString& name)
{
    auto* field = named(new IntSpinBox(parent), name);
    field->setFixedWidth(SpinWidth);
    return field;
}

// With autoDefault off, the button does not become the dialog's default when it takes focus, so
// Enter in a field does not press it.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = named(new QPushButton(caption, parent), name);
    b->setAutoDefault(false);
    return b;
}

// "ПИД Коэффициенты": on screen П, И, Д; stored P, D, I.
QGroupBox* createCoefficientGroup(QWidget* parent, int circuit)
{
    auto* group = named(new QGroupBox(QStringLiteral("ПИД Коэффициенты"), parent), circuitName("FGB_Pid", circuit));
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(GroupPadding, GroupPadding, GroupPadding, GroupPadding);
    grid->setSpacing(Spacing);
    struct Coefficient
    {
        const char* field;
        const char* text;
        const char* unit;
        const char* caption;
        const char* unitCaption;
        double maximum;
        double step;
        int decimals;
    };
    // Table order fixes both the grid row and the creation order, so Tab visits П, И, Д; the
    // stored order does not matter here, because fillCircuit and collectCircuit reach the fields
    // by name.
    const Coefficient coefficients[] = {
        {"FSEF_Pk", "L_PkText", "L_PkUnit", "П", "сек/°C", PkMaximum, PkStep, PkDecimals},
        {"FSEF_Ik", "L_IkText", "L_IkUnit", "И", "мин", CoefficientMaximum, 1, 0},
        {"FSEF_Dk", "L_DkText", "L_DkUnit", "Д", "сек", CoefficientMaximum, 1, 0},
    };
    int row = 0;
    for (const Coefficient& c : coefficients) {
        // Each row holds the caption label (buddy of the field), the field and its unit label, all
        // named with the circuit digit.
        auto* field = fractionalField(group, circuitName(c.field, circuit), c.maximum, c.step, c.decimals);
        grid->addWidget(fieldLabel(group, circuitName(c.text, circuit), QString::fromUtf8(c.caption), field), row, 0);
        grid->addWidget(field, row, 1);
        grid->addWidget(fieldLabel(group, circuitName(c.unit, circuit), QString::fromUtf8(c.unitCaption), nullptr),
                        row, 2);
        ++row;
    }
    return group;
}

// Each norm is named by two lines of text; the field's accessible name joins them.
QLayout* createNormFields(QWidget* parent, int circuit)
{
    // This layout has no parent yet; it takes effect once createCircuitGroup adds it to the middle
    // row.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(Spacing);
    grid->setVerticalSpacing(0);
    struct Norm
    {
        const char* field;
        const char* text;
        const char* unit;
        const char* caption;
        const char* secondLine;
    };
    // Each norm uses two grid rows: the caption on the first, the second line on the next, and the
    // field spanning both, centred vertically. The third norm therefore sits in rows 4 and 5.
    const Norm norms[] = {
        {"FSEI_Tnorm25pod", "L_Tnorm25podText", "L_Tnorm25podUnit", "Норма подачи при", "-25°C улицы (°C)"},
        {"FSEI_Tnorm25obr", "L_Tnorm25obrText", "L_Tnorm25obrUnit", "Норма обратки при", "-25°C улицы (°C)"},
        {"FSEI_MinKontrTemp", "L_MinKontrTempText", "L_MinKontrTempUnit", "Минимальная контр.", "температура (°C)"},
    };
    int row = 0;
    for (const Norm& n : norms) {
        const QString caption = QString::fromUtf8(n.caption);
        const QString secondLine = QString::fromUtf8(n.secondLine);
        auto* field = integerField(parent, circuitName(n.field, circuit));
        field->setAccessibleName(caption + QLatin1Char(' ') + secondLine);
        grid->addWidget(fieldLabel(parent, circuitName(n.text, circuit), caption, field), row, 0);
        grid->addWidget(fieldLabel(parent, circuitName(n.unit, circuit), secondLine, nullptr), row + 1, 0);
        grid->addWidget(field, row, 1, 2, 1, Qt::AlignVCenter);
        row += 2;
    }
    return grid;
}

// "Нормированная температура", what it applies to, and its list.
QLayout* createTnormColumn(QWidget* parent, int circuit)
{
    // The list is filled per circuit kind by fillCircuit; L_TnormText starts empty and gets the
    // kind's label through SetCircuitText.
    auto* list = named(new QComboBox(parent), circuitName("FCB_Tnorm", circuit));
    auto* title = fieldLabel(parent, circuitName("L_TnormTitle", circuit), QStringLiteral("Нормированная температура"),
                             list);
    title->setWordWrap(true);
    auto* appliesTo = named(new QLabel(parent), circuitName("L_TnormText", circuit));
    appliesTo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(Spacing);
    column->addWidget(title);
    column->addWidget(appliesTo);
    column->addWidget(list);
    // The stretch keeps the title, label and list at the top when the norm fields beside them are
    // taller.
    column->addStretch();
    return column;
}

// "Конфигурация насоса": the mode, and the switch-on and switch-off boxes the mode uses.
QGroupBox* createPumpGroup(QWidget* parent, int circuit)
{
    auto* group = named(new QGroupBox(QStringLiteral("Конфигурация насоса"), parent), circuitName("FGB_Pump", circuit));
    auto* mode = named(new QComboBox(group), circuitName("FCB_PumpCfg", circuit));
    mode->setAccessibleName(group->title());
    // The open list shows whole texts even where the closed box cuts the longest one.
    int widestMode = 0;
    // Measures every mode text in the list's own font; ListPadding adds room beyond the widest
    // text.
    for (const QString& text : PumpMode::texts())
        widestMode = std::max(widestMode, mode->fontMetrics().horizontalAdvance(text));
    mode->view()->setMinimumWidth(widestMode + ListPadding);

    // The switch-on box's range depends on the mode and is set by pumpModeUpdate; the off-time
    // range is fixed to 0..MaxHour here and set again there.
    auto* switchOn = integerField(group, circuitName("FSEI_29h", circuit));
    auto* switchOnText = fieldLabel(group, circuitName("L_29hText", circuit), QString(), switchOn);
    // The caption comes with the pump mode; until then the box is named by its usual one.
    switchOn->setAccessibleName(SwitchOnTemperature);
    auto* offTime = integerField(group, circuitName("FSEI_OffTime", circuit));
    offTime->setRange(0, PumpMode::MaxHour);
    auto* offTimeText = fieldLabel(group, circuitName("L_OffTimeText", circuit), QStringLiteral("Время выключения (ч)"),
                                   offTime);
    switchOnText->setWordWrap(true);
    offTimeText->setWordWrap(true);
    // Hidden parameters keep their place, so the pump list does not jump when the mode changes.
    for (QWidget* w : std::initializer_list<QWidget*> {switchOn, switchOnText, offTime, offTimeText}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }

    // Column 0 stretches so the captions take the spare width; the mode list spans both columns of
    // row 0.
    auto* grid = new QGridLayout(group);
    // Narrower sides than the other groups: the closed list shows its longest
    // mode, "вкл/выкл по алгоритму", whole only with those few pixels.
    grid->setContentsMargins(PumpSidePadding, GroupPadding, PumpSidePadding, GroupPadding);
    grid->setSpacing(Spacing);
    grid->setColumnStretch(0, 1);
    grid->addWidget(mode, 0, 0, 1, 2);
    grid->addWidget(switchOnText, 1, 0);
    grid->addWidget(switchOn, 1, 1);
    grid->addWidget(offTimeText, 2, 0);
    grid->addWidget(offTime, 2, 1);
    return group;
}

} // namespace

// The flags give a fixed-size dialog with a title, system menu, minimise and close buttons, and no
// maximise button. Both groups are laid out at the designed geometry, then the width is set to
// DesignedWidth; FillControls on each show narrows or widens it to the model.
TOptionsForm::TOptionsForm(LinkSetup& linkSetup, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                              | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowCloseButtonHint)
    , m_linkSetup(linkSetup)
{
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(Title);
    setFont(AppFont::verdana());
    setModal(true);

    // Every control lives under m_client, so setBusy can disable them all at once while the
    // frame's close box still reaches reject.
    m_client = new QWidget(this);
    createTopControls();
    FGB_Kont1 = createCircuitGroup(1);
    FGB_Kont2 = createCircuitGroup(2);
    FGB_Kont1->setGeometry(GroupLeft1, GroupTop, GroupWidth1, DesignedHeight - GroupTop - Margin / 2);
    FGB_Kont2->setGeometry(GroupLeft2, GroupTop, GroupWidth2, DesignedHeight - GroupTop - Margin / 2);
    setWindowWidth(DesignedWidth);

    // With nothing loaded, the first show empties the controls instead of reading Block.
    Loaded = false; // FormCreate
    // Runs after every control exists, so it reaches all of them.
    Accessibility::describeControls(this);
}

void TOptionsForm::createTopControls()
{
    FRB_Art1 = named(new QRadioButton(QStringLiteral("ЗУЛАН-1"), m_client), QStringLiteral("FRB_Art1"));
    FRB_Art2 = named(new QRadioButton(QStringLiteral("ЗУЛАН-2"), m_client), QStringLiteral("FRB_Art2"));
    FRB_Art1->move(Margin, RadioTop);
    FRB_Art2->move(Margin, RadioTop + RadioSpacing);
    // Starting checked, FillControls and selectedModel begin with the one-circuit model; both
    // buttons share m_client, so checking one unchecks the other.
    FRB_Art1->setChecked(true);

    FB_Read = button(m_client, QStringLiteral("FB_Read"), QStringLiteral("Прочитать настройки ЗУЛАН"));
    FlatButton1 = button(m_client, QStringLiteral("FlatButton1"), QStringLiteral("Записать настройки ЗУЛАН"));
    FB_Read->setGeometry(ButtonLeft, RadioTop - 2, ButtonWidth, ButtonHeight);
    // Read button at y = 8 - 2 = 6, write button at 6 + 24 + 2 = 32.
    FlatButton1->setGeometry(ButtonLeft, RadioTop - 2 + RadioSpacing + 2, ButtonWidth, ButtonHeight);

    FCB_Interval = named(new QComboBox(m_client), QStringLiteral("FCB_Interval"));
    // The list position is the archive interval code: FillControls selects
    // Block.archiveInterval(Model) as an index, and collectControls stores the index back as the
    // byte.
    FCB_Interval->addItems(ArchiveInterval::texts());
    FCB_Interval->setGeometry(IntervalLeft, IntervalTop - 3, IntervalWidth, ButtonHeight - 2);
    Label15 = fieldLabel(m_client, QStringLiteral("Label15"), QStringLiteral("Интервал сохранения архива:"),
                         FCB_Interval);
    Label15->move(Margin, IntervalTop);
    // The label is not in a layout, so adjustSize gives it its text's size after the move.
    Label15->adjustSize();

    // Its geometry comes from setWindowWidth, which runs after this in the constructor.
    L_Msg = named(new QLabel(m_client), QStringLiteral("L_Msg"));
    L_Msg->setAlignment(Qt::AlignCenter);
    L_Msg->setFont(AppFont::verdana(MsgPixelSize));
    L_Msg->setAutoFillBackground(true);
    QPalette palette = L_Msg->palette();
    palette.setColor(QPalette::WindowText, MsgText);
    palette.setColor(QPalette::Window, MsgBackground);
    L_Msg->setPalette(palette);

    connect(FB_Read, &QPushButton::clicked, this, &TOptionsForm::FB_ReadClick);
    connect(FlatButton1, &QPushButton::clicked, this, &TOptionsForm::FlatButton1Click);
}

// Both circuits get the same controls; only the digit at the end of their names differs.
QGroupBox* TOptionsForm::createCircuitGroup(int circuit)
{
    // The title starts as the bare circuit name; emptyControls and fillCircuit later append the
    // kind or the absent text.
    auto* group = named(new QGroupBox(CircuitTitle::base(circuit), m_client), circuitName("FGB_Kont", circuit));
    // Created in the order the Tab key visits them: top row, middle row, buttons.
    QGroupBox* coefficients = createCoefficientGroup(group, circuit);
    QGroupBox* pump = createPumpGroup(group, circuit);
    QLayout* norms = createNormFields(group, circuit);
    QLayout* tnorm = createTnormColumn(group, circuit);
    auto* graf = button(group, circuitName("FB_Graf", circuit), QStringLiteral("График"));
    auto* grafMag = button(group, circuitName("FB_GrafMag", circuit), QStringLiteral("График магистрали"));

    // Rows rather than a grid: the pump list needs more width than the norm
    // list below it, and the norm fields more than the coefficients above them.
    coefficients->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* top = new QHBoxLayout;
    top->setSpacing(Spacing / 2);
    top->addWidget(coefficients);
    top->addWidget(pump, 1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(norms);
    middle->addSpacing(ColumnGap);
    middle->addLayout(tnorm, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(graf);
    bottom->addWidget(grafMag);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(GroupPadding, GroupPadding, GroupPadding, GroupPadding);
    layout->setSpacing(Spacing);
    layout->addLayout(top);
    layout->addLayout(middle);
    layout->addStretch();
    layout->addLayout(bottom);

    // Each circuit's signals go to its own slots, which call the shared methods with the circuit
    // number.
    const bool first = circuit == 1;
    // The pump group holds one combo box, so findChild needs no name here. activated fires only on
    // a user's choice, not on setCurrentIndex from FillCircuitList, so filling does not re-enter
    // pumpModeUpdate through this slot.
    connect(pump->findChild<QComboBox*>(), &QComboBox::activated, this,
            first ? &TOptionsForm::FCB_PumpCfg1Change : &TOptionsForm::FCB_PumpCfg2Change);
    // Every change of the switch-on value, including the setValue inside SetCircuitRange, writes
    // into Block at once.
    connect(pump->findChild<IntSpinBox*>(circuitName("FSEI_29h", circuit)), &IntSpinBox::valueChanged, this,
            first ? &TOptionsForm::FSEI_29h1Change : &TOptionsForm::FSEI_29h2Change);
    connect(pump->findChild<IntSpinBox*>(circuitName("FSEI_OffTime", circuit)), &IntSpinBox::valueChanged, this,
            first ? &TOptionsForm::FSEI_OffTime1Change : &TOptionsForm::FSEI_OffTime2Change);
    connect(graf, &QPushButton::clicked, this, first ? &TOptionsForm::FB_Graf1Click : &TOptionsForm::FB_Graf2Click);
    connect(grafMag, &QPushButton::clicked, this,
            first ? &TOptionsForm::FB_GrafMag1Click : &TOptionsForm::FB_GrafMag2Click);
    return group;
}

// The height stays fixed. The groups keep their geometry, so at OneCircuitWidth (345) circuit 2's
// group, starting at x = 345, lies outside the window.
void TOptionsForm::setWindowWidth(int width)
{
    setFixedSize(width, DesignedHeight);
    m_client->setGeometry(0, 0, width, DesignedHeight);
    L_Msg->setGeometry(0, MsgTop, width, MsgHeight);
}

void TOptionsForm::Execute()
{
    // The window is closing after a transfer it stopped: it is not there to be opened.
    if (m_busy)
        return;
    // Blocks in a modal loop; showEvent fills the controls before the window appears.
    exec();
}

void TOptionsForm::showEvent(QShowEvent* event)
{
    // Fills on every show, so each opening reflects Block and the selected model.
    FillControls(); // FormShow
    // Centred once its width is known: filling it can change the width
    // (ЗУЛАН-1 against ЗУЛАН-2).
    if (parentWidget() && !event->spontaneous())
        move(parentWidget()->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TOptionsForm::reject()
{
    // A transfer keeps running: the stop flag is polled through stopRequested, and the close flag
    // is acted on by closeIfAsked when the button handler returns.
    if (m_busy) {
        m_stopRequested = true;
        m_closeRequested = true;
        return;
    }
    QDialog::reject();
}

void TOptionsForm::closeIfAsked()
{
    // The flag is cleared before closing, and QDialog::reject is called directly so the m_busy
    // check in reject is skipped.
    if (!m_closeRequested)
        return;
    m_closeRequested = false;
    QDialog::reject();
}

void TOptionsForm::FB_ReadClick()
{
    // Runs to the end inside this call, so closeIfAsked sees any close asked for meanwhile.
    SettingsExchange(*this, m_linkSetup).read();
    closeIfAsked();
}

void TOptionsForm::FlatButton1Click()
{
    // settingsBackupKept may fill this during the write; clearing it first keeps an earlier
    // write's text from showing again, and std::exchange both shows and empties it.
    m_backupKeeperMessage.clear();
    SettingsExchange(*this, m_linkSetup).write();
    if (!m_backupKeeperMessage.isEmpty())
        showMessage(std::exchange(m_backupKeeperMessage, QString()));
    closeIfAsked();
}

void TOptionsForm::settingsBackupKept(const QString& path, const ConfigBlock& settings)
{
    // Nothing happens without a keeper; otherwise its returned text is kept for FlatButton1Click
    // to show once the write has returned.
    if (m_keepBackup)
        m_backupKeeperMessage = m_keepBackup(path, settings);
}

void TOptionsForm::SetCircuitText(const QString& prefix, int circuit, const QString& text)
{
    // Groups get a new title and accessible name, labels a new text; any other control, or a name
    // that finds nothing, is left alone.
    QWidget* control = circuitControl<QWidget>(prefix, circuit);
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(text);
        group->setAccessibleName(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
        // A field named by this label is announced by its new text.
        if (label->buddy())
            label->buddy()->setAccessibleName(text);
    }
}

void TOptionsForm::SetCircuitFloat(const QString& prefix, int circuit, double value)
{
    if (auto* field = circuitControl<QDoubleSpinBox>(prefix, circuit))
        field->setValue(value);
}

void TOptionsForm::FillCircuitList(const QString& prefix, int circuit, const QStringList& items, int count, int index)
{
    // A name that finds no list is ignored. The index check means four items with index 4 select
    // nothing (index -1).
    auto* list = circuitControl<QComboBox>(prefix, circuit);
    if (!list)
        return;
    list->clear();
    if (count <= 0)
        return;
    list->addItems(items.mid(0, count));
    list->setCurrentIndex(index < list->count() ? index : -1);
}

void TOptionsForm::SetCircuitRange(const QString& prefix, int circuit, int value, int maximum, int minimum)
{
    auto* field = circuitControl<IntSpinBox>(prefix, circuit);
    if (!field)
        return;
    {
        // The old value, brought into the new range, is no value of this circuit.
        const QSignalBlocker quiet(field);
        // Blocked so storePumpOn does not write the old value, clamped into the new range, into
        // Block. The following setValue is not blocked, so it clamps the new value and can emit
        // valueChanged.
        field->setRange(minimum, maximum);
    }
    field->setValue(value);
}

void TOptionsForm::SetCircuitEnabled(const QString& prefix, int circuit, bool enabled)
{
    if (QWidget* control = circuitControl<QWidget>(prefix, circuit))
        control->setEnabled(enabled);
}

void TOptionsForm::SetCircuitVisible(const QString& prefix, int circuit, bool visible)
{
    if (QWidget* control = circuitControl<QWidget>(prefix, circuit))
        control->setVisible(visible);
}

void TOptionsForm::FillControls()
{
    if (!Loaded) {
        emptyControls();
        return;
    }
    // The model comes from the radio buttons, not from Block, so switching the model changes what
    // the same Block shows.
    Model = FRB_Art1->isChecked() ? ConfigBlock::OneCircuitModel : ConfigBlock::TwoCircuitModel;
    const int interval = Block.archiveInterval(Model);
    FCB_Interval->setCurrentIndex(interval < FCB_Interval->count() ? interval : -1);
    // Width changes before centring: showEvent moves the window only after this.
    setWindowWidth(Model == ConfigBlock::OneCircuitModel ? OneCircuitWidth : TwoCircuitWidth);
    FGB_Kont1->setEnabled(true);
    L_Msg->setText(QString());
    // Circuit 2 is filled only for the two-circuit model and only when circuit 1's kind byte is
    // valid.
    if (!fillCircuit(1) || Model == ConfigBlock::OneCircuitModel)
        return;
    FGB_Kont2->setEnabled(true);
    fillCircuit(2);
}

void TOptionsForm::emptyControls()
{
    // Both groups are disabled and reset to neutral values: norms to 18 within 18..125, the
    // minimum temperature to 0 within -50..50, coefficients to 0 and both lists emptied.
    FGB_Kont1->setEnabled(false);
    FGB_Kont2->setEnabled(false);
    L_Msg->setText(NotLoadedStatus);
    for (int circuit = 1; circuit <= 2; ++circuit) {
        SetCircuitText(QStringLiteral("FGB_Kont"), circuit, CircuitTitle::base(circuit) + KindSeparator + Absent);
        SetCircuitText(QStringLiteral("L_TnormText"), circuit, QString());
        for (const char* coefficient : {"FSEF_Pk", "FSEF_Dk", "FSEF_Ik"})
            SetCircuitFloat(QLatin1String(coefficient), circuit, 0);
        FillCircuitList(QStringLiteral("FCB_Tnorm"), circuit, {}, 0, -1);
        FillCircuitList(QStringLiteral("FCB_PumpCfg"), circuit, {}, 0, -1);
        SetCircuitRange(QStringLiteral("FSEI_Tnorm25pod"), circuit, NormMinimum, NormMaximum, NormMinimum);
        SetCircuitRange(QStringLiteral("FSEI_Tnorm25obr"), circuit, NormMinimum, NormMaximum, NormMinimum);
        SetCircuitRange(QStringLiteral("FSEI_MinKontrTemp"), circuit, 0, MinKontrTempMaximum, MinKontrTempMinimum);
    }
    // Runs after the pump lists are emptied, since it reads their current index.
    pumpModeUpdate(1);
    pumpModeUpdate(2);
}

// False when the circuit's kind byte names no kind: the block is then not taken
// as loaded, and nothing of this circuit (or of a later one) is shown.
bool TOptionsForm::fillCircuit(int circuit)
{
    // An unknown kind stops here and leaves the rest of this circuit's controls as they were.
    const std::optional<CircuitKind> kind = CircuitKinds::fromByte(Block.kind(circuit));
    if (!kind) {
        L_Msg->setText(BadKind);
        Loaded = false;
        // Its schedule has no limits to be edited within.
        SetCircuitEnabled(QStringLiteral("FB_Graf"), circuit, false);
        return false;
    }
    SetCircuitText(QStringLiteral("FGB_Kont"), circuit,
                   CircuitTitle::base(circuit) + KindSeparator + CircuitKinds::name(*kind));
    SetCircuitText(QStringLiteral("L_TnormText"), circuit, CircuitKinds::label(*kind));

    SetCircuitFloat(QStringLiteral("FSEF_Pk"), circuit,
                    double(Block.field(circuit, CircuitField::Pk)) / ConfigBlock::PkScale);
    SetCircuitFloat(QStringLiteral("FSEF_Dk"), circuit, Block.field(circuit, CircuitField::Dk));
    SetCircuitFloat(QStringLiteral("FSEF_Ik"), circuit, Block.field(circuit, CircuitField::Ik));

    const QStringList tnormTexts = CircuitKinds::tnormTexts(*kind);
    FillCircuitList(QStringLiteral("FCB_Tnorm"), circuit, tnormTexts, int(tnormTexts.size()),
                    CircuitKinds::tnormIndex(*kind, Block.field(circuit, CircuitField::Tnorm)));
    FillCircuitList(QStringLiteral("FCB_PumpCfg"), circuit, PumpMode::texts(), PumpMode::Count,
                    Block.field(circuit, CircuitField::PumpCfg));
    // Must follow FillCircuitList, because it reads the mode from the list's current index.
    pumpModeUpdate(circuit);

    // Heating enables all three temperature fields, Mains the minimum temperature and the mains
    // curve, and any other kind neither.
    const bool heating = *kind == CircuitKind::Heating;
    const bool mains = *kind == CircuitKind::Mains;
    SetCircuitEnabled(QStringLiteral("FSEI_Tnorm25pod"), circuit, heating);
    SetCircuitEnabled(QStringLiteral("FSEI_Tnorm25obr"), circuit, heating);
    SetCircuitEnabled(QStringLiteral("FSEI_MinKontrTemp"), circuit, heating || mains);
    SetCircuitEnabled(QStringLiteral("FB_GrafMag"), circuit, mains);
    SetCircuitEnabled(QStringLiteral("FB_Graf"), circuit, true);

    SetCircuitRange(QStringLiteral("FSEI_Tnorm25pod"), circuit, Block.field(circuit, CircuitField::Tnorm25pod),
                    NormMaximum, NormMinimum);
    SetCircuitRange(QStringLiteral("FSEI_Tnorm25obr"), circuit, Block.field(circuit, CircuitField::Tnorm25obr),
                    NormMaximum, NormMinimum);
    // A stored byte b shows as b - MinKontrTempBias; collectCircuit adds the bias back.
    SetCircuitRange(QStringLiteral("FSEI_MinKontrTemp"), circuit,
                    Block.field(circuit, CircuitField::MinKontrTemp) - ConfigBlock::MinKontrTempBias,
                    MinKontrTempMaximum, MinKontrTempMinimum);
    return true;
}

// Shows the pump parameters the selected mode uses. The boxes store what they
// show, so a stored value outside the new range comes back clamped.
void TOptionsForm::pumpModeUpdate(int circuit)
{
    const auto* pumpCfg = circuitControl<QComboBox>(QStringLiteral("FCB_PumpCfg"), circuit);
    // Hours shows both the switch-on and off-time boxes, any other mode except None only the
    // switch-on box.
    const PumpMode::Parameters uses = PumpMode::parametersOf(pumpCfg->currentIndex());
    const bool hours = uses == PumpMode::Parameters::Hours;
    const bool any = uses != PumpMode::Parameters::None;

    SetCircuitVisible(QStringLiteral("L_OffTimeText"), circuit, hours);
    SetCircuitVisible(QStringLiteral("FSEI_OffTime"), circuit, hours);
    SetCircuitVisible(QStringLiteral("L_29hText"), circuit, any);
    SetCircuitVisible(QStringLiteral("FSEI_29h"), circuit, any);
    if (!any)
        return;

    // Both bytes are read before any box is touched, because SetCircuitRange's setValue can
    // trigger storePumpOn, which overwrites PumpOn in Block.
    const std::uint8_t pumpOn = Block.field(circuit, CircuitField::PumpOn);
    const std::uint8_t offTime = Block.field(circuit, CircuitField::OffTime);
    SetCircuitText(QStringLiteral("L_29hText"), circuit, hours ? SwitchOnHour : SwitchOnTemperature);
    SetCircuitRange(QStringLiteral("FSEI_29h"), circuit, pumpOn,
                    hours ? PumpMode::MaxHour : PumpMode::MaxSwitchOnTemperature, 0);
    // Stores even when setValue emitted nothing because the value was unchanged, so a clamped or
    // kept value always reaches Block.
    storePumpOn(circuit);
    if (hours) {
        SetCircuitRange(QStringLiteral("FSEI_OffTime"), circuit, offTime, PumpMode::MaxHour, 0);
        storeOffTime(circuit);
    }
}

void TOptionsForm::storePumpOn(int circuit)
{
    const auto* box = circuitControl<IntSpinBox>(QStringLiteral("FSEI_29h"), circuit);
    // The box's value is already within its range after SetCircuitRange, and lowByte stores it as
    // one byte.
    Block.setField(circuit, CircuitField::PumpOn, ConfigBlock::lowByte(box->value()));
}

void TOptionsForm::storeOffTime(int circuit)
{
    const auto* box = circuitControl<IntSpinBox>(QStringLiteral("FSEI_OffTime"), circuit);
    Block.setField(circuit, CircuitField::OffTime, ConfigBlock::lowByte(box->value()));
}

void TOptionsForm::collectControls()
{
    // A value typed outside its range counts as the range's end, as when the field loses focus.
    for (IntSpinBox* field : findChildren<IntSpinBox*>())
        field->bringIntoRange();
    // A list without a selection (a stored code outside it) keeps its byte: no made-up code reaches the controller.
    if (const int interval = FCB_Interval->currentIndex(); interval >= 0)
        Block.setArchiveInterval(Model, ConfigBlock::lowByte(interval));
    // Only the circuits of the model shown are collected, from 1 up to Model.
    for (int circuit = 1; circuit <= Model; ++circuit)
        collectCircuit(circuit);
}

void TOptionsForm::collectCircuit(int circuit)
{
    // Each helper finds the control by prefix and this circuit's digit.
    const auto fractional = [&](const char* prefix) {
        return circuitControl<QDoubleSpinBox>(QLatin1String(prefix), circuit)->value();
    };
    const auto integer = [&](const char* prefix) {
        return circuitControl<IntSpinBox>(QLatin1String(prefix), circuit)->value();
    };
    const auto selected = [&](const char* prefix) {
        return circuitControl<QComboBox>(QLatin1String(prefix), circuit)->currentIndex();
    };

    // The shown value is scaled back by PkScale and rounded to a byte.
    Block.setField(circuit, CircuitField::Pk, ConfigBlock::roundedByte(fractional("FSEF_Pk") * ConfigBlock::PkScale));
    Block.setField(circuit, CircuitField::Dk, ConfigBlock::roundedByte(fractional("FSEF_Dk")));
    Block.setField(circuit, CircuitField::Ik, ConfigBlock::roundedByte(fractional("FSEF_Ik")));
    const std::optional<CircuitKind> kind = CircuitKinds::fromByte(Block.kind(circuit));
    // Tnorm is stored only with a known kind and a selection, because tnormCode depends on the
    // kind. The pump switch-on and off-time values are not collected here, since they reach Block
    // on every change.
    if (const int tnorm = selected("FCB_Tnorm"); kind && tnorm >= 0)
        Block.setField(circuit, CircuitField::Tnorm, CircuitKinds::tnormCode(*kind, tnorm));
    if (const int pumpCfg = selected("FCB_PumpCfg"); pumpCfg >= 0)
        Block.setField(circuit, CircuitField::PumpCfg, ConfigBlock::lowByte(pumpCfg));
    Block.setField(circuit, CircuitField::Tnorm25pod, ConfigBlock::lowByte(integer("FSEI_Tnorm25pod")));
    Block.setField(circuit, CircuitField::Tnorm25obr, ConfigBlock::lowByte(integer("FSEI_Tnorm25obr")));
    Block.setField(circuit, CircuitField::MinKontrTemp,
                   ConfigBlock::lowByte(integer("FSEI_MinKontrTemp") + ConfigBlock::MinKontrTempBias));
}

void TOptionsForm::openWeekTable(int circuit)
{
    // The slice points into Block, so edits in the schedule window land directly in the
    // configuration that a later write sends.
    const ScheduleSlice slice = Block.scheduleSlice(circuit);
    // The schedule window edits slice.bytes in place, within its limits; a kind
    // byte outside 0..2 gives no limits and its button is disabled.
    if (slice.bytes && m_openWeekTable)
        m_openWeekTable(slice);
}

void TOptionsForm::openMainsCurve(int circuit)
{
    // The curve window edits the 53 bytes in place.
    if (m_openMainsCurve)
        m_openMainsCurve(Block.curveSlice(circuit));
}

int TOptionsForm::selectedModel() const
{
    // Reads the radio buttons now, whereas model() returns the Model set by the last FillControls.
    return FRB_Art1->isChecked() ? ConfigBlock::OneCircuitModel : ConfigBlock::TwoCircuitModel;
}

bool TOptionsForm::fileModeRequested() const
{
    // Shift held at the time of the click chooses a dump file instead of the controller.
    return ShiftKey::isDown();
}

QString TOptionsForm::chooseDumpFile(const QString& initialFolder)
{
    return DumpFileDialog::choose(this, initialFolder);
}

void TOptionsForm::setBusy(bool busy)
{
    // The stop flag is cleared only when a transfer starts; at the end it keeps its value until
    // the next start clears it.
    if (busy)
        m_stopRequested = false;
    m_busy = busy;
    // Only m_client is disabled, so the frame's close box still reaches reject during a transfer.
    m_client->setEnabled(!busy);
}

void TOptionsForm::setStatusText(const QString& text)
{
    L_Msg->setText(text);
}

void TOptionsForm::processEvents()
{
    // Lets the close box, repaints and status text run during a long transfer.
    QCoreApplication::processEvents();
}

void TOptionsForm::showMessage(const QString& text)
{
    // A message comes from the dialog while it is visible, and from the main window once it has
    // closed.
    MessageBox::show(isVisible() ? static_cast<QWidget*>(this) : parentWidget(), text);
}

bool TOptionsForm::ask(const QString& text)
{
    return MessageBox::ask(isVisible() ? static_cast<QWidget*>(this) : parentWidget(), text);
}
