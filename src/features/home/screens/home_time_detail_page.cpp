/*
 * Shows the runs of one day as a table with a heading band, a row per run and a total at the foot.
 * The constructor builds the fixed frame, the first show starts _loadRuns, and its result goes
 * into _runs and _total before rebuild brings the rows and footer in line. Later changes of the
 * stored runs take the same path. An unset _runs means nothing has been read yet, while an empty
 * list means a day without runs. Rows are tied to run ids, not positions, and openRun hands the
 * chosen run to the page factory and the navigator.
 */
#include "features/home/screens/home_time_detail_page.h"

#include "core/database/database_provider.h"
#include "core/database/store_changes.h"
#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/duration_text.h"
#include "core/utils/spawn.h"
#include "features/home/models/home_rules.h"
#include "features/home/providers/home_provider.h"
#include "features/timer/screens/timer_time_detail_page.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/keyed_rows.h"
#include "shared/widgets/tap_gestures.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Returned by reference so that setRunPageFactory can assign to the one shared instance. The
// default is made on the first call.
HomeTimeDetailPage::RunPageFactory& runPageFactory() {
    // The stopwatch's run detail page, unless a test puts another in its place.
    static HomeTimeDetailPage::RunPageFactory factory = [](Registry& registry,
                                                           const HistoryEntry& run) -> QWidget* {
        return new TimerTimeDetailPage(registry, run);
    };
    return factory;
}

struct PageColors {
    QColor card;
    QColor band;
    QColor text;
};

// The current view palette comes first and the built-in one stands in when it has no colours. Each
// lookup also carries a fallback: the theme's container colour if valid, else its plain secondary
// or primary, and black for text.
PageColors colorsOf(Registry& registry) {
    ThemePalette palette = currentViewPalette(registry);
    if (palette.colors.isEmpty())
        palette = BuiltInPalettes::dovizedi();
    const ColorScheme& scheme = registry.read(themeDataProvider)->state().colorScheme;
    const QColor secondary =
        scheme.secondaryContainer.isValid() ? scheme.secondaryContainer : scheme.secondary;
    const QColor primary = scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary;
    return {palette.color(QStringLiteral("color-primary-600"), secondary),
            palette.color(QStringLiteral("color-primary-500"), primary),
            palette.color(QStringLiteral("color-text-primary"), Qt::black)};
}

// A rounded, filled panel.
class Panel final : public QWidget {
public:
    explicit Panel(QWidget* parent = nullptr)
        : QWidget(parent) {}
    QColor fill;
    int radius = 14;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), radius, radius);
    }
};

// Plain text format keeps Qt from reading markup into a string. The transparent background lets
// the panel behind show through. color.name() yields #RRGGBB, so an alpha value in the colour is
// dropped.
QLabel* centred(const QString& text, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return label;
}
} // namespace

// Applies to the whole process and to pages already open, since openRun asks for the factory at
// each call. An empty function makes openRun do nothing.
void HomeTimeDetailPage::setRunPageFactory(RunPageFactory factory) {
    runPageFactory() = std::move(factory);
}

QString HomeTimeDetailPage::_fmtClock(const QDateTime& time) {
    return HomeRules::clockText(time);
}

// The panels and the row layout are created without a parent and get one when they are added to
// the layouts below. _runRows and _footer must exist before the closing rebuild(), which uses
// both.
HomeTimeDetailPage::HomeTimeDetailPage(Registry& registry, HomeActivity activity, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _activity(std::move(activity))
    , _dayLabel(nullptr)
    , _headerCard(new Panel)
    , _mainCard(new Panel)
    , _band(new Panel)
    , _rows(new QVBoxLayout)
    , _empty(nullptr)
    , _spinner(nullptr)
    , _footer(nullptr) {
    setObjectName(QStringLiteral("HomeTimeDetailPage"));
    setAutoFillBackground(true);
    const PageColors colors = colorsOf(registry);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(12, 8, 12, 0);
    auto* back = new QPushButton(QStringLiteral("←"), this);
    back->setAccessibleName(t().tooltipBack());
    back->setToolTip(t().tooltipBack());
    back->setFixedSize(40, 40);
    back->setProperty(RootNavigator::kBackActionProperty, true);
    back->setStyleSheet(QStringLiteral("QPushButton { border-radius: 20px; background: %1; color: %2; "
                                       "font-size: 18px; }")
                            .arg(colors.band.name(), colors.text.name()));
    connect(back, &QPushButton::clicked, this, &HomeTimeDetailPage::close);
    top->addWidget(back);
    top->addStretch(1);
    outer->addLayout(top);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The content follows the width of the viewport, so only vertical scrolling is needed.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);

    // The member is declared as QWidget* because Panel is known only in this source file. The cast
    // holds as long as the initialiser list creates a Panel here; the same goes for _mainCard and
    // _band.
    static_cast<Panel*>(_headerCard)->fill = colors.card;
    auto* headerLayout = new QVBoxLayout(_headerCard);
    headerLayout->setContentsMargins(16, 16, 16, 16);
    _dayLabel = centred(_activity.date, colors.text, _headerCard);
    QFont big = _dayLabel->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    _dayLabel->setFont(big);
    headerLayout->addWidget(_dayLabel);
    column->addWidget(_headerCard);

    static_cast<Panel*>(_mainCard)->fill = colors.card;
    auto* main = new QVBoxLayout(_mainCard);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    static_cast<Panel*>(_band)->fill = colors.band;
    auto* bandRow = new QHBoxLayout(_band);
    bandRow->setContentsMargins(8, 10, 8, 10);
    // The order must match the texts of textsOf: start, duration, upload. Nothing else ties a
    // heading to its column.
    const struct {
        QString label;
        const char* icon;
    } headers[] = {{t().timerStart(), "assets/icons/ui-multi/icon-time-start.svg"},
                   {t().timerDuration(), "assets/icons/ui-multi/icon-timer.svg"},
                   {t().timerUpload(), "assets/icons/ui-multi/icon-time-upload.svg"}};
    for (const auto& h : headers) {
        // _Header: an icon above a label.
        auto* cell = new QWidget(_band);
        auto* cellColumn = new QVBoxLayout(cell);
        cellColumn->setContentsMargins(0, 0, 0, 0);
        cellColumn->setSpacing(4);
        auto* icon =
            new ThemedSvgIcon(registry, QString::fromLatin1(h.icon), 28.0, std::nullopt, std::nullopt, cell);
        cellColumn->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel* label = centred(h.label, colors.text, cell);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        _bandLabels << label;
        cellColumn->addWidget(label);
        // Equal stretch here and in the rows, with the same side margins of 8 on both layouts,
        // keeps headings and cells in line.
        bandRow->addWidget(cell, 1);
    }
    main->addWidget(_band);
    _rows->setContentsMargins(8, 8, 8, 8);
    _rows->setSpacing(2);
    // Makes the widget for a run that has no row yet. The text colour is captured by value, as the
    // local colors is gone by the time later loads add rows.
    _runRows = std::make_unique<KeyedRows<HistoryEntry>>(
        _rows, [this, text = colors.text](const HistoryEntry& run, int) {
            const QStringList texts = textsOf(run);
            auto* row = new QWidget(_mainCard);
            // Lets the keyboard reach the row, which a plain QWidget does not allow by default.
            row->setFocusPolicy(Qt::StrongFocus);
            row->setCursor(Qt::PointingHandCursor);
            // The cells are separate labels, so the row itself carries the joined texts for a
            // screen reader.
            row->setAccessibleName(texts.join(QLatin1Char(' ')));
            auto* cells = new QHBoxLayout(row);
            cells->setContentsMargins(0, 6, 0, 6);
            for (const QString& cell : texts)
                cells->addWidget(centred(cell, text, row), 1);
            auto* gestures = new TapGestures(row);
            // Captures the id and not the index, because a row outlives changes of the list. If a
            // new run comes in above it, a row made at index 2 stands for index 3, and indexOf
            // finds that at the moment of the tap.
            const QString id = run.id;
            connect(gestures, &TapGestures::doubleTapped, this, [this, id] { openRun(indexOf(id)); });
            return row;
        });
    main->addLayout(_rows);
    auto* footerBand = new Panel(_mainCard);
    footerBand->fill = colors.band;
    auto* footerRow = new QHBoxLayout(footerBand);
    footerRow->setContentsMargins(8, 10, 8, 10);
    // The zero is only a first text; rebuild() writes the real total.
    _footer = centred(formatDuration(0), colors.text, footerBand);
    QFont footerFont = _footer->font();
    footerFont.setBold(true);
    footerFont.setPointSizeF(footerFont.pointSizeF() * 1.2);
    _footer->setFont(footerFont);
    footerRow->addWidget(_footer);
    main->addWidget(footerBand);
    column->addWidget(_mainCard);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    // A run of the day uploaded, pulled or deleted meanwhile shows at once, with the day's total.
    StoreChanges::follow(registry.read(databaseProvider), tableBit(TableId::TimerHistory), this, [this] {
        // Before the first show there is nothing to refresh: showEvent starts the first read
        // itself, and that one sees the change anyway.
        if (_shown)
            _loadRuns();
    });
    // With _runs still unset this puts up the progress bar, so the page has it before the first
    // read begins.
    rebuild();
}

// Defined here because the header only declares KeyedRows, and unique_ptr needs the complete type
// to delete it.
HomeTimeDetailPage::~HomeTimeDetailPage() = default;

// Only the first show loads. Coming back into view, for instance after a run page was on top,
// keeps the rows, since store changes refresh them anyway. The zero timer lets the show event
// finish before the title is set and the read starts.
void HomeTimeDetailPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_shown)
        return;
    _shown = true;
    QTimer::singleShot(0, this, [this] {
        _registry.read(titleBarProvider)->set(_activity.date);
        _loadRuns();
    });
}

// The lambda captures nothing and gets its values as parameters, which are copied into the
// coroutine frame. Captures would live in the temporary closure, which is gone once this statement
// ends, while the read may still be waiting. The QPointer turns null if the page is destroyed in
// the meantime, so it is tested before _reads is touched.
void HomeTimeDetailPage::_loadRuns() {
    QPointer<HomeTimeDetailPage> self(this);
    AppDatabase* store = _registry.read(databaseProvider);
    const QString key = _activity.date;
    const int generation = ++_reads;
    spawn(
        [](QPointer<HomeTimeDetailPage> page, AppDatabase* db, QString day, int generation) -> QCoro::Task<> {
            QCoro::Task<DayRuns> reading = loadRunsOfDay(db, day);
            const DayRuns runs = co_await std::move(reading);
            // Only the newest read shows: an older one that ends later is stale.
            if (!page || generation != page->_reads)
                co_return;
            // List and total are replaced together, with no suspension between them and rebuild(),
            // so rows and footer show the same read. If the read throws, none of this runs and the
            // page keeps what it had.
            QList<HistoryEntry> entries;
            for (const TimerHistoryData& run : runs.runs)
                entries << HistoryEntry::of(run);
            page->_runs = entries;
            page->_total = runs.totalSeconds;
            page->rebuild();
        }(self, store, key, generation),
        QStringLiteral("HomeTimeDetailPage._loadRuns"));
}

// A run without an upload time gets a placeholder of the same width as a clock text, so there are
// three cells in every case.
QStringList HomeTimeDetailPage::textsOf(const HistoryEntry& run) {
    return {_fmtClock(run.startTime), formatDuration(run.totalSeconds),
            run.uploadTime ? _fmtClock(*run.uploadTime) : QStringLiteral("--:--:--")};
}

// Empty both before the first read and for a day without runs; isLoaded() tells the two apart.
QList<QStringList> HomeTimeDetailPage::rowTexts() const {
    QList<QStringList> out;
    if (!_runs)
        return out;
    for (const HistoryEntry& run : *_runs)
        out << textsOf(run);
    return out;
}

QList<QWidget*> HomeTimeDetailPage::rowWidgets() const {
    return _runRows->rows();
}

// Gives -1 before the first read or when the run has left the list since its row was made. openRun
// accepts that value and ignores it.
int HomeTimeDetailPage::indexOf(const QString& runId) const {
    if (_runs) {
        for (qsizetype i = 0; i < _runs->size(); ++i) {
            if (_runs->at(i).id == runId)
                return int(i);
        }
    }
    return -1;
}

QString HomeTimeDetailPage::footerText() const {
    return _footer->text();
}

// Safe to repeat: it clears its own extras, updates the rows and adds at most one extra again. The
// label and the bar sit in the same layout as the run rows, and deleting them takes them out of it
// before KeyedRows updates that layout. The pointers are reset because emptyLabel() hands _empty
// out and the next call deletes both again.
void HomeTimeDetailPage::rebuild() {
    const PageColors colors = colorsOf(_registry);
    delete _empty;
    _empty = nullptr;
    delete _spinner;
    _spinner = nullptr;
    // The runs that stayed keep their rows, and the focus with them.
    _runRows->show(_runs.value_or(QList<HistoryEntry>()));
    if (!_runs) {
        auto* bar = new QProgressBar(_mainCard);
        // A range from 0 to 0 makes Qt draw a busy indicator, as the length of the read is
        // unknown.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedSize(120, 6);
        _spinner = bar;
        _rows->addWidget(bar, 0, Qt::AlignHCenter);
    } else if (_runs->isEmpty()) {
        _empty = centred(t().timerNoRuns(), colors.text, _mainCard);
        _empty->setMinimumHeight(60);
        _rows->addWidget(_empty);
    }
    _footer->setText(formatDuration(_total));
}

// Takes any index, including the -1 of indexOf, and does nothing when it is outside the list or
// nothing is loaded.
void HomeTimeDetailPage::openRun(int index) {
    if (!_runs || index < 0 || index >= _runs->size() || !runPageFactory())
        return;
    QWidget* page = runPageFactory()(_registry, _runs->at(index));
    if (!page)
        return;
    // The factory's page has no owner yet. Without a navigator to push it to, it would leak, so it
    // is deleted here.
    if (RootNavigator* navigator = RootNavigator::of(this))
        navigator->pushPage(page);
    else
        delete page;
}

// Pops only while this page is on top, since pop() would otherwise remove a different page. In the
// other case the page is hidden but lives on. It hides the non-virtual QWidget::close(), so a call
// through a QWidget pointer reaches Qt's version and not this one.
void HomeTimeDetailPage::close() {
    if (RootNavigator* navigator = RootNavigator::of(this); navigator && navigator->currentPage() == this)
        navigator->pop();
    else
        hide();
}
