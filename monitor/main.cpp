/*
 * Builds the main window's widgets in code and wires the buttons, the timer and the sweep engine's
 * reports to the form's handlers. A fixed-width button panel sits at the right edge and the host
 * grid fills the rest. The constructor's order matters: BuildComponents creates every member
 * FormCreate uses. FormCreate then sets up the grid's columns, loads the control file, and
 * programs the repeat timer. An exception from FormCreate is shown instead of leaving the
 * constructor, so the window is still built. Every resize lays the widgets out again and stretches
 * the filler column to the grid's width.
 */
#include "monitor/main.h"

#include "dialogs/DialogFont.h"
#include "platform/app/Application.h"
#include "platform/app/OuterPlacement.h"
#include "platform/text/Cp932.h"
#include "settings/MonitorSettings.h"
#include "sweep/SweepEngine.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace {

constexpr int PanelWidth = 66;

// Each tool button sits at x 8, 49 by 25, and takes no keyboard focus when clicked.
QToolButton *SpeedButton(QWidget *panel, const QString &caption, int top)
{
    auto *button = new QToolButton(panel);
    button->setText(caption);
    button->setGeometry(8, top, 49, 25);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The labels are created and placed but stay hidden.
QLabel *HiddenLabel(QWidget *panel, const QString &caption, int top)
{
    auto *label = new QLabel(caption, panel);
    label->setGeometry(0, top, 33, 12);
    label->hide();
    return label;
}

} // namespace

TMainForm::TMainForm(QWidget *AOwner) : QWidget(AOwner)
{
    BuildComponents();
    try {
        // Errors while loading are shown and swallowed, so a window with a partly applied control
        // file still opens.
        FormCreate(this);
    } catch (const std::exception &error) {
        platform::Application::ShowException(error);
    }
}

// The engine is a child of the form. The destructor body runs before Qt deletes children, so the
// workers are stopped while the form they report to still exists.
TMainForm::~TMainForm() { SweepEngine->Stop(); }

void TMainForm::BuildComponents()
{
    setWindowTitle(QStringLiteral("Quorvel　V0.99a"));
    setFont(JapaneseFont(12));
    Placement = new platform::TOuterPlacement(*this);
    Placement->SetOuterSize(QSize(450, 274));

    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::NoFrame);
    AddHostBtn = SpeedButton(Panel1, QStringLiteral("追加"), 64);
    DelHostBtn = SpeedButton(Panel1, QStringLiteral("削除"), 128);
    OptionBtn = SpeedButton(Panel1, QStringLiteral("設定"), 176);
    MainViewSGrid = new platform::TStringGrid(this);
    // A title row and a blank last row. FormCreate widens the grid to HostColumnCount columns, and
    // host rows are inserted above the blank row.
    MainViewSGrid->SetColCount(3);
    MainViewSGrid->SetRowCount(2);
    ModHostBtn = SpeedButton(Panel1, QStringLiteral("変更"), 96);
    ExitBtn = SpeedButton(Panel1, QStringLiteral("終了"), 216);
    RetrieveBtn = new QPushButton(QStringLiteral("再読込"), Panel1);
    RetrieveBtn->setGeometry(8, 8, 49, 25);
    Label1 = HiddenLabel(Panel1, QStringLiteral("Label1"), 32);
    Label2 = HiddenLabel(Panel1, QStringLiteral("Label2"), 48);
    pingTimer = new QTimer(this);
    SweepEngine = new TSweepEngine(this);

    ModHostBtn->setEnabled(false);
    DelHostBtn->setEnabled(false);
    // The retrieve button gets the initial focus, and Tab moves from it to the grid.
    setTabOrder(RetrieveBtn, MainViewSGrid);
    RetrieveBtn->setFocus();

    connect(RetrieveBtn, &QPushButton::clicked, this, platform::Guarded([this] { RetrieveBtnClick(RetrieveBtn); }));
    connect(ExitBtn, &QToolButton::clicked, this, platform::Guarded([this] { ExitBtnClick(ExitBtn); }));
    connect(OptionBtn, &QToolButton::clicked, this, platform::Guarded([this] { OptionBtnClick(OptionBtn); }));
    connect(pingTimer, &QTimer::timeout, this, platform::Guarded([this] { pingTimerTimer(pingTimer); }));
    connect(SweepEngine, &TSweepEngine::replied, this,
            platform::Guarded([this](TPqICMP *Sender, int32_t Status, const std::string &IPAddress, int32_t RTT,
                                     uint8_t TTL) { PingReply(Sender, Status, IPAddress, RTT, TTL); }));
    connect(SweepEngine, &TSweepEngine::workerDone, this,
            platform::Guarded([this](TPingThread *Sender) { PingThreadDone(Sender); }));
    connect(
        SweepEngine, &TSweepEngine::workersNotStarted, this,
        platform::Guarded([this](int32_t Count, const QString &Message) { PingThreadsNotStarted(Count, Message); }));
    connect(AddHostBtn, &QToolButton::clicked, this, platform::Guarded([this] { AddHostBtnClick(AddHostBtn); }));
    connect(ModHostBtn, &QToolButton::clicked, this, platform::Guarded([this] { ModHostBtnClick(ModHostBtn); }));
    connect(DelHostBtn, &QToolButton::clicked, this, platform::Guarded([this] { DelHostBtnClick(DelHostBtn); }));
    // The handler can veto a selection through CanSelect.
    MainViewSGrid->OnSelectCell = [this](QObject *Sender, int ACol, int ARow, bool &CanSelect) {
        MainViewSGridSelectCell(Sender, ACol, ARow, CanSelect);
    };
    MainViewSGrid->OnDrawCell = [this](QObject *Sender, int ACol, int ARow, const QRect &Rect,
                                       platform::TGridDrawState State) {
        MainViewSGridDrawCell(Sender, ACol, ARow, Rect, State);
    };
    // The draw handler paints each whole cell itself.
    MainViewSGrid->OnDrawCellFillsCell = true;
    BindKeys();
    // Lays out once now, so the panel and grid have their places before any resize event arrives.
    LayOutComponents();
}

// The panel keeps to the right edge at full height; the grid takes the rest.
void TMainForm::LayOutComponents()
{
    // For a width of 400, the panel spans x 334 to 400 and the grid is 334 wide. A window narrower
    // than 66 gives the grid width 0, never a negative one.
    Panel1->setGeometry(width() - PanelWidth, 0, PanelWidth, height());
    MainViewSGrid->setGeometry(0, 0, std::max(0, width() - PanelWidth), height());
}

void TMainForm::FormCreate(QObject *)
{
    MainViewSGrid->SetColCount(HostColumnCount);
    // Titles are set only from SuccessColumn up to the filler column. They are converted to Cp932,
    // the encoding the grid's cells hold.
    for (int column = SuccessColumn; column < FillerColumn; ++column)
        MainViewSGrid->SetCell(column, 0, platform::ToCp932(QString::fromUtf8(HostColumnTitles[column])));
    MainViewSGrid->AddOption(platform::TGridOption::RowSelect);
    MainViewSGrid->AddOption(platform::TGridOption::ColSizing);
    MainViewSGrid->RemoveOption(platform::TGridOption::VertLine);
    MainViewSGrid->RemoveOption(platform::TGridOption::HorzLine);
    MainViewSGrid->RemoveOption(platform::TGridOption::RangeSelect);
    // The control file may add host rows and set column widths and settings, so the filler column,
    // the timer and the sweep all come after it.
    LoadControlFile();
    FitFillerColumn();
    ProgramTimer();
    if (MonitorSettings.Exec)
        StartSweep();
}

void TMainForm::FormResize(QObject *) { FitFillerColumn(); }

void TMainForm::ExitBtnClick(QObject *) { close(); }

// For example, on a 300-wide grid with column widths 60, 80, -1, 50 and 70, the sum is 260 and the
// filler column gets 40. If the sum reaches the grid's width, the filler column keeps its width.
void TMainForm::FitFillerColumn()
{
    // A hidden window gets no resize event, so lay out from its size now.
    LayOutComponents();
    // Wide enough for five columns of any width an int holds; a hidden
    // column, whose width is negative, takes no room.
    int64_t sum = 0;
    for (int column = SuccessColumn; column < FillerColumn; ++column)
        sum += std::max(MainViewSGrid->ColWidth(column), 0);
    // The sum is below an int width here, so the cast is exact and the difference is positive.
    if (sum < MainViewSGrid->width())
        MainViewSGrid->SetColWidth(FillerColumn, MainViewSGrid->width() - static_cast<int>(sum));
}

void TMainForm::ProgramTimer()
{
    // With no interval the timer stays stopped, and it keeps its previous interval.
    const auto interval = TimerIntervalOf(MonitorSettings.AutoTime);
    // The timer is stopped first, so a new setting always restarts it from a full period, or
    // leaves it off when AutoExec is unset.
    pingTimer->stop();
    if (interval)
        pingTimer->setInterval(*interval);
    if (interval && MonitorSettings.AutoExec)
        pingTimer->start();
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayOutComponents();
    // The filler column is refitted after the layout has given the grid its new width.
    FormResize(this);
}
