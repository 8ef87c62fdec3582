/*
 * Builds the frame of the note editor once, in the constructor, and afterwards changes it only
 * through the setters. The column holds an app bar, a scrolling middle with the toolbar and the
 * paper, and a bottom bar. Clicks on share, save and the menu go out through the callbacks in
 * _actions without changing any widget here; the new state comes back when the owner calls a
 * setter. Both bars take primary600 as their ground, and their text colours are fitted to it with
 * readableOn.
 */
#include "features/notes/widgets/note_editor_view.h"

#include "core/utils/color_utils.h"
#include "features/notes/widgets/quill_paper.h"
#include "features/notes/widgets/quill_toolbar.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/emoji_plate.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A fixed colour, not one of the view's own, so the button's label is fitted to this ground and
// not to the bar's.
const QColor kSaveColor(0x5B, 0x4E, 0xE8);
// The size of the app bar's emoji icons, in pixels.
constexpr int kAppBarEmoji = 18;

// A glyph or emoji button of the app bar, on the bar's `ground`.
QToolButton* appBarButton(const QString& glyph, const QString& tooltip, const QColor& ground,
                          const QColor& text, QWidget* parent) {
    // The tooltip doubles as the accessible name, because the text is only a glyph. Whoever
    // changes the tooltip later has to change the name with it, as setPublic does.
    auto* button = new QToolButton(parent);
    button->setText(glyph);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAutoRaise(true);
    // The radius of 18px is half the 36px minimum side, so the hover ground is a circle at that
    // size. The arguments fill the placeholders of the literal alone; the emoji rule is appended
    // afterwards, untouched by them.
    button->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; border: none; border-radius: 18px; font-size: %2px;"
                       " min-width: 36px; min-height: 36px; }"
                       "QToolButton:hover { background: rgba(255,255,255,0.2); }"
                       "QToolButton:focus { border: 2px solid %1; }"
                       "QToolButton::menu-indicator { image: none; }")
            .arg(readableOn(ground, text).name())
            .arg(kAppBarEmoji) +
        emojiPlateRule(glyph, kAppBarEmoji, ground));
    return button;
}
} // namespace

// The callbacks are called without a test for being empty, and calling an empty std::function
// throws, so the caller has to fill all four.
NoteEditorView::NoteEditorView(Registry& registry, RichTextController* controller, NoteTextEdit* editor,
                               QLineEdit* title, const QString& paperColor, const Colors& colors,
                               Actions actions, QWidget* parent)
    : QWidget(parent)
    , _colors(colors)
    , _actions(std::move(actions)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar());

    // The toolbar and the paper between the bars: in a short window (a large scale factor) they
    // scroll together rather than the paper shrinking to a few lines.
    auto* middle = new QScrollArea(this);
    middle->setObjectName(QStringLiteral("noteBody"));
    middle->setFrameShape(QFrame::NoFrame);
    // The body fills the viewport while there is room and keeps its minimum height when there is
    // not, which is when this area scrolls. That minimum comes mostly from the paper's area below:
    // with a 40px title field and 20px lines it is 40 + 12 * 20 + 64 = 344px.
    middle->setWidgetResizable(true);
    middle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    middle->viewport()->setAutoFillBackground(false);
    // Clicks on the toolbar leave the keyboard in the text, not on this frame.
    middle->setFocusPolicy(Qt::NoFocus);
    auto* body = new QWidget(middle);
    body->setAutoFillBackground(false);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);

    // Toolbar.
    _toolbar = new QuillToolbar(
        registry, controller, _colors.primary600, _colors.primary300, _colors.text, paperColor,
        [this](const QString& color) { _actions.paperColor(color); }, body);
    bodyColumn->addWidget(_toolbar);

    // Paper.
    _scroll = new QScrollArea(body);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QColor border = _colors.primary600;
    border.setAlphaF(0.3);
    // Created without a parent: setWidget below hands it to the scroll area. Its constructor moves
    // the editor and the title into its card, so both are destroyed with this view unless they get
    // another parent first.
    _paper = new QuillPaper(editor, border, title, paperColor);
    _scroll->setWidget(_paper);
    // Room for the title and a dozen lines of text at least.
    _scroll->setMinimumHeight(title->sizeHint().height() +
                              12 * QFontMetrics(editor->document()->defaultFont()).lineSpacing() + 64);
    bodyColumn->addWidget(_scroll, 1);
    middle->setWidget(body);
    column->addWidget(middle, 1);

    column->addWidget(buildBottomBar());
    // Has to come after both bars are built, since it uses the icon of the app bar as well as the
    // button and the ring of the bottom bar. It also hides the ring for the start.
    setSaving(false);
}

// Back, the heading, then sharing, save and the menu of templates, exports and imports.
QWidget* NoteEditorView::buildAppBar() {
    auto* appBar = new QWidget(this);
    appBar->setAutoFillBackground(true);
    QPalette barPalette = appBar->palette();
    barPalette.setColor(QPalette::Window, _colors.primary600);
    barPalette.setColor(QPalette::WindowText, readableOn(_colors.primary600, _colors.text));
    appBar->setPalette(barPalette);
    auto* bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(8, 6, 8, 6);
    // The arrow is picked once, from the layout direction at the time of building. The button is
    // not connected here; it is reached through backButton().
    _back = appBarButton(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"),
                         t().tooltipBack(), _colors.primary600, _colors.text, appBar);
    bar->addWidget(_back);
    _appBarTitle = new QLabel(appBar);
    QFont titleFont = _appBarTitle->font();
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    _appBarTitle->setFont(titleFont);
    bar->addWidget(_appBarTitle, 1);
    // Starts without glyph, tooltip or accessible name; setPublic supplies all three.
    _share = appBarButton(QString(), QString(), _colors.primary600, _colors.text, appBar);
    connect(_share, &QToolButton::clicked, this, [this] { _actions.share(); });
    bar->addWidget(_share);
    _saveIcon =
        appBarButton(QStringLiteral("💾"), t().tooltipSave(), _colors.primary600, _colors.text, appBar);
    connect(_saveIcon, &QToolButton::clicked, this, [this] { _actions.save(); });
    bar->addWidget(_saveIcon);
    _more = appBarButton(QStringLiteral("⋮"), t().templates(), _colors.primary600, _colors.text, appBar);
    // Owned by the button through its parent, because setMenu does not take ownership.
    _menu = new QMenu(_more);
    // The visible text is translated, so the choice travels as the action's data. These values are
    // what _actions.menu receives: renaming one here means renaming it in the receiver too.
    const auto addEntry = [this](const QString& text, const QString& value) {
        QAction* action = _menu->addAction(text);
        action->setData(value);
    };
    addEntry(t().templates(), QStringLiteral("template"));
    _menu->addSeparator();
    addEntry(t().exportHtml(), QStringLiteral("export_html"));
    addEntry(t().exportMarkdown(), QStringLiteral("export_md"));
    addEntry(t().exportPdf(), QStringLiteral("export_pdf"));
    _menu->addSeparator();
    addEntry(t().importHtml(), QStringLiteral("import_html"));
    addEntry(t().importMarkdown(), QStringLiteral("import_md"));
    // One connection on the menu serves every entry, so a new entry needs only an addEntry line.
    connect(_menu, &QMenu::triggered, this,
            [this](QAction* action) { _actions.menu(action->data().toString()); });
    _more->setMenu(_menu);
    _more->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(_more);
    return appBar;
}

// The word count, the save status and the save button.
QWidget* NoteEditorView::buildBottomBar() {
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("noteBottomBar"));
    // Lets the plain widget paint the ground from its style sheet. The sheet selects by object
    // name, so ground and border do not spread to the labels and buttons inside.
    bottom->setAttribute(Qt::WA_StyledBackground, true);
    bottom->setStyleSheet(QStringLiteral("#noteBottomBar { background: %1; border-top: 0.5px solid %2; }")
                              .arg(_colors.primary600.name(), _colors.border.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(16, 8, 16, 8);
    // Softer than the text, as far as it still reads on the bar.
    const QColor dim = readableOn(_colors.primary600, withOpacity(_colors.text, 0.7), smallTextRatio);
    _wordLabel = new QLabel(t().wordCount(0), bottom);
    _wordLabel->setStyleSheet(QStringLiteral("color: %1;").arg(dim.name(QColor::HexArgb)));
    row->addWidget(_wordLabel);
    row->addStretch(1);
    _statusLabel = new QLabel(bottom);
    // Kept because setSaveStatus writes the label's whole style sheet anew and needs the colour
    // each time.
    _statusColor = dim;
    row->addWidget(_statusLabel);
    _saveButton = new QPushButton(QStringLiteral("💾 ") + t().save(), bottom);
    // Read by its word alone: the emoji would be read out as a picture's name.
    _saveButton->setAccessibleName(t().save());
    _saveButton->setCursor(Qt::PointingHandCursor);
    _saveButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 18px;"
                       " padding: 8px 18px; font-weight: 600; }"
                       "QPushButton:focus { border: 2px solid %2; }")
            .arg(kSaveColor.name(), readableOn(kSaveColor, Qt::white).name()));
    connect(_saveButton, &QPushButton::clicked, this, [this] { _actions.save(); });
    row->addWidget(_saveButton);
    auto* ring = new QProgressBar(bottom);
    // An empty range from 0 to 0 makes the bar show a busy animation instead of a percentage.
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setFixedSize(36, 8);
    _savingRing = ring;
    row->addWidget(ring);
    return bottom;
}

void NoteEditorView::setHeading(const QString& heading) {
    _appBarTitle->setText(heading);
    // The colour is set on the label itself, so it does not depend on the palette inherited from
    // the bar.
    QPalette pal = _appBarTitle->palette();
    pal.setColor(QPalette::WindowText, readableOn(_colors.primary600, _colors.text));
    _appBarTitle->setPalette(pal);
}

void NoteEditorView::setPublic(bool isPublic) {
    // The glyph shows the present state, while the tooltip names what a click would do: a public
    // note shows the globe and offers to make it private. The text is set first because the emoji
    // rule at the end reads it back.
    _share->setText(isPublic ? QStringLiteral("🌐") : QStringLiteral("🔓"));
    _share->setToolTip(isPublic ? t().makePrivate() : t().makePublic());
    _share->setAccessibleName(_share->toolTip());
    // The first call stores the sheet the button was built with, and later calls start from that
    // copy. Otherwise rules would pile up with each switch, and the green of a public note would
    // stay after it turned private.
    QString style = _share->property("baseStyle").toString();
    if (style.isEmpty()) {
        style = _share->styleSheet();
        _share->setProperty("baseStyle", style);
    }
    // The additions go last, because of two equally specific rules in a style sheet the later one
    // wins.
    _share->setStyleSheet(
        style +
        (isPublic ? QStringLiteral("QToolButton { color: %1; }")
                        .arg(readableOn(_colors.primary600, QColor(0x2E, 0x7D, 0x32), 3.0).name())
                  : QString()) +
        emojiPlateRule(_share->text(), kAppBarEmoji, _colors.primary600));
}

// While saving, the ring stands in for the bottom button and the icon is disabled, so neither
// button can ask for a second save.
void NoteEditorView::setSaving(bool saving) {
    _saveButton->setVisible(!saving);
    _savingRing->setVisible(saving);
    _saveIcon->setEnabled(!saving);
    _saveIcon->setText(saving ? QStringLiteral("⏳") : QStringLiteral("💾"));
}

void NoteEditorView::setSaveStatus(const QString& status) {
    _statusLabel->setText(status);
    // Italic only for left-to-right text: the fonts at hand have no slanted Arabic letters, and
    // a slanted font without them shows empty boxes.
    _statusLabel->setStyleSheet(QStringLiteral("color: %1; font-style: %2;")
                                    .arg(_statusColor.name(QColor::HexArgb), status.isRightToLeft()
                                                                                 ? QStringLiteral("normal")
                                                                                 : QStringLiteral("italic")));
}

void NoteEditorView::setWordCount(int words) {
    _wordLabel->setText(t().wordCount(words));
}

void NoteEditorView::setPaperColor(const QString& color) {
    // The paper and the toolbar each hold the colour, so both are told. A choice made in the
    // toolbar is only forwarded to _actions.paperColor; the paper follows when the owner calls
    // this.
    _paper->setPaperColor(color);
    _toolbar->setPaperColor(color);
}
