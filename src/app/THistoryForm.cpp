/*
 * Shows the history database in a window of its own: a list of controllers with their counts and
 * date ends, a date range, and the chosen controller's entries in a statistics grid with export,
 * CSV export and plot. refresh loads the controllers into m_controllers and into the tree in the
 * same order, so a tree row index is also an index into m_controllers, which chosen() relies on.
 * Choosing a controller sets the range to its first and last day and calls FB_ShowClick.
 * FB_ShowClick reads that range into m_table, the one model shared by the grid, both exports and
 * the plot. Each query opens its own HistoryDatabase from the feed configured for the program
 * folder.
 */
#include "THistoryForm.h"

#include "Accessibility.h"
#include "ArchivePlotWindow.h"
#include "ColumnGroupBand.h"
#include "CsvExport.h"
#include "HistoryDatabase.h"
#include "HistoryFeed.h"
#include "HistoryTable.h"
#include "MessageBox.h"
#include "StatsGrid.h"
#include "StatsTableModel.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int InitialWidth = 900;
constexpr int InitialHeight = 640;
constexpr int ControllerListHeight = 130;
constexpr int TitleInset = 3;
constexpr int TitleTop = 2;
const QString DateFormat = QStringLiteral("dd.MM.yyyy");
const QString NumberSign = QStringLiteral("№");

// Column indexes of the controller list, in the order of the header labels set in createControls;
// ColumnCount is their number, eight.
enum ControllerColumn { Number, Title1, Title2, Entries, Undated, FirstDay, LastDay, LastRead, ColumnCount };

template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// An invalid date, as for a controller with no dated entries, gives an empty cell rather than
// text.
QString dayText(const QDate& day)
{
    return day.isValid() ? day.toString(DateFormat) : QString();
}

} // namespace

THistoryForm::THistoryForm(SettingsStore& store, const QString& programDir, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_store(store)
    , m_programDir(programDir)
{
    setObjectName(QStringLiteral("THistoryForm"));
    setWindowTitle(QStringLiteral("История"));
    resize(InitialWidth, InitialHeight);
    // The model is made before the controls because createControls hands it to the grid.
    m_table = new StatsTableModel(this);
    createControls();
    // Runs last, once every named control exists.
    Accessibility::describeControls(this);
}

THistoryForm::~THistoryForm() = default;

void THistoryForm::createControls()
{
    auto* layout = new QVBoxLayout(this);
    LV_Controllers = named(new QTreeWidget(this), "LV_Controllers");
    LV_Controllers->setRootIsDecorated(false);
    LV_Controllers->setHeaderLabels({QStringLiteral("Номер прибора"), QStringLiteral("Контур 1"),
                                     QStringLiteral("Контур 2"), QStringLiteral("Записей"),
                                     QStringLiteral("Без даты"), QStringLiteral("Первая дата"),
                                     QStringLiteral("Последняя дата"), QStringLiteral("Последнее чтение")});
    LV_Controllers->setFixedHeight(ControllerListHeight);
    LV_Controllers->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(LV_Controllers);

    auto* range = new QHBoxLayout;
    FDE_From = named(new QDateEdit(this), "FDE_From");
    FDE_To = named(new QDateEdit(this), "FDE_To");
    for (QDateEdit* edit : {FDE_From, FDE_To}) {
        edit->setDisplayFormat(DateFormat);
        edit->setCalendarPopup(true);
    }
    auto* from = named(new QLabel(QStringLiteral("С"), this), "Label1");
    from->setBuddy(FDE_From);
    auto* to = named(new QLabel(QStringLiteral("по"), this), "Label2");
    to->setBuddy(FDE_To);
    FB_Show = named(new QPushButton(QStringLiteral("Показать"), this), "FB_Show");
    FB_Export = named(new QPushButton(QStringLiteral("Экспорт в MS Excel"), this), "FB_Export");
    FB_ExportCsv = named(new QPushButton(QStringLiteral("Экспорт в CSV..."), this), "FB_ExportCsv");
    FB_Plot = named(new QPushButton(QStringLiteral("График..."), this), "FB_Plot");
    L_Count = named(new QLabel(this), "L_Count");
    for (QWidget* w : std::initializer_list<QWidget*> {from, FDE_From, to, FDE_To, FB_Show, L_Count})
        range->addWidget(w);
    range->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*> {FB_Export, FB_ExportCsv, FB_Plot})
        range->addWidget(w);
    layout->addLayout(range);

    // The band and both titles are placed by hand inside this fixed-height row, not by the layout;
    // placeBand moves them whenever the form is resized or the table is refilled.
    auto* bandRow = new QWidget(this);
    bandRow->setFixedHeight(ColumnGroupBand::BandHeight);
    Image1 = named(new ColumnGroupBand(bandRow), "Image1");
    L_Title1 = named(new QLabel(bandRow), "L_Title1");
    L_Title2 = named(new QLabel(bandRow), "L_Title2");
    layout->addWidget(bandRow);
    Grid1 = named(new StatsGrid(this), "Grid1");
    Grid1->setStatsModel(m_table);
    // Stretch 1 gives the grid all the height left over by the list, the range row and the band
    // row.
    layout->addWidget(Grid1, 1);

    connect(LV_Controllers, &QTreeWidget::currentItemChanged, this, &THistoryForm::LV_ControllersChange);
    connect(FB_Show, &QPushButton::clicked, this, &THistoryForm::FB_ShowClick);
    connect(FB_Export, &QPushButton::clicked, this, &THistoryForm::FB_ExportClick);
    connect(FB_ExportCsv, &QPushButton::clicked, this, &THistoryForm::FB_ExportCsvClick);
    connect(FB_Plot, &QPushButton::clicked, this, &THistoryForm::FB_PlotClick);
}

// The band's left line stands on the grid line before column 2, as in the main window.
void THistoryForm::placeBand()
{
    // The grid and the band row are both children of the form. The column line's x in grid
    // coordinates plus the grid's x gives a form x, and subtracting the row's x turns it into a
    // position inside the row. With the grid and the row both at x 9 and the line at 140, the band
    // stands at 140.
    const int bandLeft = Grid1->x() + Grid1->columnLineX(2) - Image1->parentWidget()->x();
    Image1->move(bandLeft, 0);
    L_Title1->move(bandLeft + TitleInset, TitleTop);
    // The second title starts at the middle of the band, over its second half.
    L_Title2->move(bandLeft + ColumnGroupBand::BandWidth / 2 + TitleInset, TitleTop);
}

void THistoryForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBand();
}

void THistoryForm::refresh()
{
    // Remembered before the list is rebuilt, so the same controller can be chosen again
    // afterwards.
    const QString previous = chosen() ? chosen()->deviceNumber : QString();
    HistoryDatabase database(HistoryFeed::configured(m_programDir));
    std::optional<std::vector<HistoryController>> controllers = HistoryQuery(database).controllers();
    // On a failed read the old list and table stay as they were.
    if (!controllers) {
        MessageBox::error(this, database.errorText());
        return;
    }
    m_controllers = std::move(*controllers);
    // Signals are blocked so that clearing and refilling the list does not run
    // LV_ControllersChange at each step; it is called once at the end instead.
    LV_Controllers->blockSignals(true);
    LV_Controllers->clear();
    QTreeWidgetItem* current = nullptr;
    for (const HistoryController& c : m_controllers) {
        auto* item = new QTreeWidgetItem(LV_Controllers);
        item->setText(Number, NumberSign + c.deviceNumber);
        item->setText(Title1, c.title1);
        item->setText(Title2, c.title2);
        item->setText(Entries, QString::number(c.entryCount));
        item->setText(Undated, QString::number(c.undatedCount));
        item->setText(FirstDay, dayText(c.firstDay));
        item->setText(LastDay, dayText(c.lastDay));
        item->setText(LastRead, c.lastRead.toString(QStringLiteral("dd.MM.yyyy hh:mm")));
        // The first row is chosen unless a row with the previous device number comes later, which
        // then wins. With no rows, current stays null and LV_ControllersChange empties the table.
        if (!current || c.deviceNumber == previous)
            current = item;
    }
    LV_Controllers->setCurrentItem(current);
    LV_Controllers->blockSignals(false);
    LV_ControllersChange();
}

const HistoryController* THistoryForm::chosen() const
{
    // indexOfTopLevelItem gives -1 when there is no current item, so an empty list or no choice
    // yields null, as does a call before the list exists.
    const int row = LV_Controllers ? LV_Controllers->indexOfTopLevelItem(LV_Controllers->currentItem()) : -1;
    return row >= 0 && row < int(m_controllers.size()) ? &m_controllers[std::size_t(row)] : nullptr;
}

QString THistoryForm::deviceLabel() const
{
    return chosen() ? NumberSign + chosen()->deviceNumber : QString();
}

void THistoryForm::LV_ControllersChange()
{
    const HistoryController* controller = chosen();
    // With nothing chosen only the table is emptied; the dates and titles keep what they showed.
    if (!controller) {
        m_table->setDataRows({});
        return;
    }
    // From the first to the last entry by default.
    FDE_From->setDate(controller->firstDay.isValid() ? controller->firstDay : QDate::currentDate());
    // Each end falls back to today on its own, so a controller with only undated entries gets
    // today to today.
    FDE_To->setDate(controller->lastDay.isValid() ? controller->lastDay : QDate::currentDate());
    L_Title1->setText(controller->title1);
    L_Title2->setText(controller->title2);
    // adjustSize makes each title as wide as its new text, since no layout sizes them.
    L_Title1->adjustSize();
    L_Title2->adjustSize();
    // Reads the new range at once, so choosing a controller fills the table without pressing
    // Показать.
    FB_ShowClick();
}

void THistoryForm::FB_ShowClick()
{
    const HistoryController* controller = chosen();
    if (!controller)
        return;
    HistoryDatabase database(HistoryFeed::configured(m_programDir));
    // The range comes from the date fields, so dates edited by hand after choosing a controller
    // are used here.
    const auto entries = HistoryQuery(database).entries(controller->id, FDE_From->date(), FDE_To->date(), false);
    if (!entries) {
        MessageBox::error(this, database.errorText());
        return;
    }
    // fill replaces the table's rows and returns how many it wrote; that number goes to L_Count.
    const int rows = HistoryTable::fill(*m_table, *entries);
    L_Count->setText(QStringLiteral("Записей: %1").arg(rows));
    // Called again after refilling, so the band lines up with the grid's column line as it now
    // stands.
    placeBand();
}

void THistoryForm::FB_ExportClick()
{
    // The exports take the titles as currently shown, so they name the circuits of the controller
    // last chosen.
    SylkExport::run(this, *m_table, L_Title1->text(), L_Title2->text(), m_programDir, m_fileOpener);
}

void THistoryForm::FB_ExportCsvClick()
{
    // deviceLabel gives the number with the № sign, or an empty string when nothing is chosen.
    CsvExport(this, m_store, m_programDir).run(*m_table, L_Title1->text(), L_Title2->text(), deviceLabel());
}

void THistoryForm::FB_PlotClick()
{
    // Made once and kept; later clicks only show and raise it. The lambda reads the title labels
    // at call time, so the plot follows a change of controller.
    if (!m_plotWindow) {
        m_plotWindow = new ArchivePlotWindow(
            *m_table, [this](int circuit) { return (circuit == 1 ? L_Title1 : L_Title2)->text(); }, this);
    }
    m_plotWindow->show();
    m_plotWindow->raise();
    m_plotWindow->activateWindow();
}
