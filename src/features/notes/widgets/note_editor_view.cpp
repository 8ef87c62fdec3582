#include "features/notes/widgets/note_editor_view.h"

#include "features/notes/widgets/quill_paper.h"
#include "features/notes/widgets/quill_toolbar.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QColor kSaveColor(0x5B, 0x4E, 0xE8);

QToolButton* appBarButton(const QString& glyph, const QString& tooltip, const QColor& text, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(glyph);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAutoRaise(true);
    button->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; border: none; border-radius: 18px; font-size: 18px;"
                       " min-width: 36px; min-height: 36px; }"
                       "QToolButton:hover { background: rgba(255,255,255,0.2); }"
                       "QToolButton:focus { border: 2px solid %1; }"
                       "QToolButton::menu-indicator { image: none; }")
            .arg(text.name()));
    return button;
}
} // namespace

NoteEditorView::NoteEditorView(Registry& registry, RichTextController* controller, NoteTextEdit* editor,
                               QLineEdit* title, const QString& paperColor, const Colors& colors,
                               Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_colors(colors)
    , m_actions(std::move(actions)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar());

    // Toolbar.
    m_toolbar = new QuillToolbar(
        registry, controller, m_colors.primary600, m_colors.primary300, m_colors.text, paperColor,
        [this](const QString& color) { m_actions.paperColor(color); }, this);
    column->addWidget(m_toolbar);

    // Paper.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QColor border = m_colors.primary600;
    border.setAlphaF(0.3);
    m_paper = new QuillPaper(editor, border, title, paperColor);
    m_scroll->setWidget(m_paper);
    column->addWidget(m_scroll, 1);

    column->addWidget(buildBottomBar());
    setSaving(false);
}

// Back, the heading, then sharing, save and the menu of templates, exports and imports.
QWidget* NoteEditorView::buildAppBar() {
    auto* appBar = new QWidget(this);
    appBar->setAutoFillBackground(true);
    QPalette barPalette = appBar->palette();
    barPalette.setColor(QPalette::Window, m_colors.primary600);
    barPalette.setColor(QPalette::WindowText, m_colors.text);
    appBar->setPalette(barPalette);
    auto* bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(8, 6, 8, 6);
    m_back = appBarButton(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"),
                          t().tooltipBack(), m_colors.text, appBar);
    bar->addWidget(m_back);
    m_appBarTitle = new QLabel(appBar);
    QFont titleFont = m_appBarTitle->font();
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    m_appBarTitle->setFont(titleFont);
    bar->addWidget(m_appBarTitle, 1);
    m_share = appBarButton(QString(), QString(), m_colors.text, appBar);
    connect(m_share, &QToolButton::clicked, this, [this] { m_actions.share(); });
    bar->addWidget(m_share);
    m_saveIcon = appBarButton(QStringLiteral("💾"), QStringLiteral("Save"), m_colors.text, appBar);
    connect(m_saveIcon, &QToolButton::clicked, this, [this] { m_actions.save(); });
    bar->addWidget(m_saveIcon);
    m_more = appBarButton(QStringLiteral("⋮"), t().templates(), m_colors.text, appBar);
    m_menu = new QMenu(m_more);
    const auto addEntry = [this](const QString& text, const QString& value) {
        QAction* action = m_menu->addAction(text);
        action->setData(value);
    };
    addEntry(t().templates(), QStringLiteral("template"));
    m_menu->addSeparator();
    addEntry(t().exportHtml(), QStringLiteral("export_html"));
    addEntry(t().exportMarkdown(), QStringLiteral("export_md"));
    addEntry(t().exportPdf(), QStringLiteral("export_pdf"));
    m_menu->addSeparator();
    addEntry(t().importHtml(), QStringLiteral("import_html"));
    addEntry(t().importMarkdown(), QStringLiteral("import_md"));
    connect(m_menu, &QMenu::triggered, this,
            [this](QAction* action) { m_actions.menu(action->data().toString()); });
    m_more->setMenu(m_menu);
    m_more->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(m_more);
    return appBar;
}

// The word count, the save status and the save button.
QWidget* NoteEditorView::buildBottomBar() {
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("noteBottomBar"));
    bottom->setAttribute(Qt::WA_StyledBackground, true);
    bottom->setStyleSheet(QStringLiteral("#noteBottomBar { background: %1; border-top: 0.5px solid %2; }")
                              .arg(m_colors.primary600.name(), m_colors.border.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(16, 8, 16, 8);
    QColor dim = m_colors.text;
    dim.setAlphaF(0.7);
    m_wordLabel = new QLabel(t().wordCount(0), bottom);
    m_wordLabel->setStyleSheet(QStringLiteral("color: %1;").arg(dim.name(QColor::HexArgb)));
    row->addWidget(m_wordLabel);
    row->addStretch(1);
    m_statusLabel = new QLabel(bottom);
    m_statusColor = dim;
    row->addWidget(m_statusLabel);
    m_saveButton = new QPushButton(QStringLiteral("💾 ") + t().save(), bottom);
    m_saveButton->setCursor(Qt::PointingHandCursor);
    m_saveButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 18px;"
                       " padding: 8px 18px; font-weight: 600; }"
                       "QPushButton:focus { border: 2px solid white; }")
            .arg(kSaveColor.name()));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { m_actions.save(); });
    row->addWidget(m_saveButton);
    auto* ring = new QProgressBar(bottom);
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setFixedSize(36, 8);
    m_savingRing = ring;
    row->addWidget(ring);
    return bottom;
}

void NoteEditorView::setHeading(const QString& heading) {
    m_appBarTitle->setText(heading);
    QPalette pal = m_appBarTitle->palette();
    pal.setColor(QPalette::WindowText, m_colors.text);
    m_appBarTitle->setPalette(pal);
}

void NoteEditorView::setPublic(bool isPublic) {
    m_share->setText(isPublic ? QStringLiteral("🌐") : QStringLiteral("🔓"));
    m_share->setToolTip(isPublic ? t().makePrivate() : t().makePublic());
    m_share->setAccessibleName(m_share->toolTip());
    QString style = m_share->property("baseStyle").toString();
    if (style.isEmpty()) {
        style = m_share->styleSheet();
        m_share->setProperty("baseStyle", style);
    }
    m_share->setStyleSheet(style +
                           (isPublic ? QStringLiteral("QToolButton { color: #2E7D32; }") : QString()));
}

void NoteEditorView::setSaving(bool saving) {
    m_saveButton->setVisible(!saving);
    m_savingRing->setVisible(saving);
    m_saveIcon->setEnabled(!saving);
    m_saveIcon->setText(saving ? QStringLiteral("⏳") : QStringLiteral("💾"));
}

void NoteEditorView::setSaveStatus(const QString& status) {
    m_statusLabel->setText(status);
    // Italic only for left-to-right text: the fonts at hand have no slanted Arabic letters, and
    // a slanted font without them shows empty boxes.
    m_statusLabel->setStyleSheet(
        QStringLiteral("color: %1; font-style: %2;")
            .arg(m_statusColor.name(QColor::HexArgb),
                 status.isRightToLeft() ? QStringLiteral("normal") : QStringLiteral("italic")));
}

void NoteEditorView::setWordCount(int words) {
    m_wordLabel->setText(t().wordCount(words));
}

void NoteEditorView::setPaperColor(const QString& color) {
    m_paper->setPaperColor(color);
    m_toolbar->setPaperColor(color);
}
