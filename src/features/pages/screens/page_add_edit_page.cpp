#include "features/pages/screens/page_add_edit_page.h"

#include "core/managers/api_manager.h"
#include "core/managers/app_managers.h"
#include "core/managers/user_activity_logger.h"
#include "core/platform/clipboard.h"
#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/utils/asset_loader.h"
#include "core/utils/spawn.h"
#include "features/pages/providers/pages_provider.h"
#include "features/pages/widgets/html_source_field.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/themed_text_field.h"
#include "shared/widgets/tinted_icon.h"
#include "shared/widgets/toggle_switch.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {
QLabel* heading(const QString& text, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: 600;").arg(color.name()));
    return label;
}
} // namespace

PageAddEditPage::PageAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> pageId,
                                 QWidget* parent)
    : EditorPage(registry, QStringLiteral("PageAddEditPage"), t().pageNotFound(), parent)
    , m_pages(registry.read(pagesProvider))
    , m_workspaceId(std::move(workspaceId))
    , m_pageId(std::move(pageId)) {
    _loadTemplates();
    spawn(_loadPage(), QStringLiteral("PageAddEditPage._loadPage"));
}

PageAddEditPage::~PageAddEditPage() = default;

void PageAddEditPage::_loadTemplates() {
    bool ok = false;
    const QByteArray json = AssetLoader::current().load(kTemplateAsset, &ok);
    const std::optional<QList<PageTemplateInfo>> parsed = ok ? PageRules::parseTemplates(json) : std::nullopt;
    _templates = parsed ? *parsed : PageRules::builtInTemplates();
    rebuildChips();
}

QCoro::Task<> PageAddEditPage::_loadPage() {
    QPointer<PageAddEditPage> self(this);
    if (m_pageId) {
        // Opened before the workspace's pages were loaded: the store knows the page.
        PagesNotifier* pages = m_pages;
        const QString workspaceId = m_workspaceId;
        const QList<PageModel> loaded = pages->state().value(workspaceId);
        const auto read = [pages, workspaceId](QString id) {
            return pages->findPage(workspaceId, std::move(id));
        };
        std::optional<PageModel> found =
            co_await EditorSupport::findRecord(loaded, *m_pageId, read, QStringLiteral("PageAddEditPage"),
                                               m_registry.read(activityLoggerProvider));
        if (!self)
            co_return;
        _page = std::move(found);
        m_notFound = !_page;
    }
    if (m_notFound) {
        showNotFound();
        m_loading = false;
        Q_EMIT loaded();
        co_return;
    }
    buildForm();
    if (_page) {
        m_title->setText(_page->title);
        m_source->setText(_page->htmlContent);
        _isPublic = _page->isPublic;
        _communityVisible = _page->communityVisible;
        _publicToken = _page->publicToken;
        _selectedTemplateId = _page->templateId;
    }
    m_loading = false;
    _isDirty = false;
    rebuildChips();
    updateSharing();
    showView(m_form);
    finishLoading();
    if (isVisible())
        focusFirstField();
}

void PageAddEditPage::firstFrameShown() {
    // The navigator gives a page it shows the focus as a whole (Tab would start at Back, and
    // the first Space would leave): the page's first field takes it, unless the user already
    // chose one of the page's fields.
    const QWidget* focused = QApplication::focusWidget();
    if (m_form && focused != m_title->lineEdit() && focused != m_source->editor())
        focusFirstField();
}

void PageAddEditPage::focusFirstField() {
    if (!m_form || m_loading || m_notFound)
        return;
    // A new page starts with its title, a stored one with its text.
    if (_page)
        m_source->editor()->setFocus(Qt::OtherFocusReason);
    else
        m_title->lineEdit()->setFocus(Qt::OtherFocusReason);
}

QString PageAddEditPage::pageTitle() const {
    return _page ? t().editPage() : t().newPage();
}

void PageAddEditPage::buildForm() {
    const ThemePalette palette = currentViewPalette(m_registry);
    const ColorScheme& scheme = m_registry.read(themeDataProvider)->state().colorScheme;
    m_field = palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer);
    m_accent = palette.color(QStringLiteral("color-primary-500"), scheme.primaryContainer);
    m_text = palette.color(QStringLiteral("color-text-primary"), Qt::white);
    const QColor border = palette.color(QStringLiteral("color-border"), QColor(128, 128, 128, 77));

    m_form = new QWidget(this);
    auto* outer = new QVBoxLayout(m_form);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Header: back at the start, save at the end.
    auto* header = new QWidget(m_form);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 24, 4);
    auto* back = new RoundBackButton(header);
    back->setToolTip(t().tooltipBack());
    useAsBackButton(back);
    headerRow->addWidget(back);
    headerRow->addStretch(1);
    m_saveRing = new QProgressBar(header);
    m_saveRing->setRange(0, 0);
    m_saveRing->setTextVisible(false);
    m_saveRing->setFixedSize(36, 6);
    m_saveRing->hide();
    headerRow->addWidget(m_saveRing);
    m_save = new QPushButton(header);
    bindSaveShortcut(m_save);
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setIcon(
        QIcon(tintedIcon(QStringLiteral("icons/glyph/icon-save.svg"), Qt::white, 20, devicePixelRatioF())));
    m_save->setText(t().save());
    m_save->setToolTip(t().save());
    m_save->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 16px;"
                       " padding: 8px 18px; font-weight: 600; } QPushButton:disabled { background: %2; }"
                       " QPushButton:focus { border: 2px solid white; }")
            .arg(m_accent.name(), m_field.name()));
    connect(m_save, &QPushButton::clicked, this,
            [this] { spawn(_savePage(), QStringLiteral("PageAddEditPage._savePage")); });
    headerRow->addWidget(m_save);
    outer->addWidget(header);

    auto* scroll = new QScrollArea(m_form);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 8, 24, 32);
    column->setSpacing(12);

    m_title = new ThemedTextField(t().pageTitle(), m_field, m_accent, m_text, std::nullopt, 1, false, nullptr,
                                  body);
    connect(m_title, &ThemedTextField::textChanged, this, &PageAddEditPage::_markDirty);
    column->addWidget(m_title);

    column->addWidget(heading(t().selectTemplate(), m_text, body));
    // The chips wrap onto more rows rather than scroll, so none is ever cut off.
    m_chipRow = new QWidget(body);
    m_chipRow->setObjectName(QStringLiteral("templateChips"));
    m_chipRow->setAutoFillBackground(false);
    auto* chips = new FlowLayout(m_chipRow, 8, false);
    chips->setContentsMargins(0, 4, 0, 4);
    column->addWidget(m_chipRow);

    column->addWidget(heading(t().htmlContent(), m_text, body));
    m_source = new HtmlSourceField({m_text, border, m_accent}, body);
    m_source->setFixedHeight(350);
    m_source->editor()->setAccessibleName(t().htmlContent());
    connect(m_source, &HtmlSourceField::textChanged, this, &PageAddEditPage::_markDirty);
    column->addWidget(m_source);

    const QString boxStyle = QStringLiteral("QFrame#switchBox { border: 1px solid %1; border-radius: 12px; }")
                                 .arg(border.name(QColor::HexArgb));
    const QString switchStyle =
        QStringLiteral("QCheckBox { color: %1; font-size: 15px; font-weight: 600; spacing: 10px; }")
            .arg(m_text.name());
    auto* publicBox = new QFrame(body);
    publicBox->setObjectName(QStringLiteral("switchBox"));
    publicBox->setStyleSheet(boxStyle);
    auto* publicColumn = new QVBoxLayout(publicBox);
    auto* publicSwitch = new ToggleSwitch(t().makePublic(), publicBox);
    publicSwitch->setTrackAtEnd(true);
    publicSwitch->setTrackColors(m_accent, QColor(0x9E, 0x9E, 0x9E));
    m_publicSwitch = publicSwitch;
    m_publicSwitch->setStyleSheet(switchStyle);
    m_publicSwitch->setCursor(Qt::PointingHandCursor);
    connect(m_publicSwitch, &QCheckBox::toggled, this, &PageAddEditPage::setPublic);
    publicColumn->addWidget(m_publicSwitch);
    auto* hint = new QLabel(t().publicPageHint(), publicBox);
    QColor dim = m_text;
    dim.setAlphaF(0.7f);
    hint->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(dim.name(QColor::HexArgb)));
    hint->setWordWrap(true);
    publicColumn->addWidget(hint);
    column->addWidget(publicBox);

    m_communityBox = new QFrame(body);
    m_communityBox->setObjectName(QStringLiteral("switchBox"));
    m_communityBox->setStyleSheet(boxStyle);
    auto* communityColumn = new QVBoxLayout(m_communityBox);
    auto* communitySwitch = new ToggleSwitch(t().showInCommunity(), m_communityBox);
    communitySwitch->setTrackAtEnd(true);
    communitySwitch->setTrackColors(m_accent, QColor(0x9E, 0x9E, 0x9E));
    m_communitySwitch = communitySwitch;
    m_communitySwitch->setStyleSheet(switchStyle);
    m_communitySwitch->setCursor(Qt::PointingHandCursor);
    connect(m_communitySwitch, &QCheckBox::toggled, this, &PageAddEditPage::setCommunityVisible);
    communityColumn->addWidget(m_communitySwitch);
    column->addWidget(m_communityBox);

    m_linkBox = new QFrame(body);
    m_linkBox->setObjectName(QStringLiteral("switchBox"));
    m_linkBox->setStyleSheet(boxStyle);
    auto* linkRow = new QHBoxLayout(m_linkBox);
    m_linkLabel = new QLabel(m_linkBox);
    m_linkLabel->setTextFormat(Qt::PlainText);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(13);
    m_linkLabel->setFont(mono);
    m_linkLabel->setStyleSheet(QStringLiteral("color: %1;").arg(m_text.name()));
    m_linkLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_linkLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    linkRow->addWidget(m_linkLabel, 1);
    m_copy = new QToolButton(m_linkBox);
    m_copy->setCursor(Qt::PointingHandCursor);
    m_copy->setAutoRaise(true);
    m_copy->setText(t().copyLink());
    m_copy->setToolTip(t().copyLink());
    m_copy->setAccessibleName(t().copyLink());
    m_copy->setIcon(
        QIcon(tintedIcon(QStringLiteral("icons/ui/icon-share.svg"), m_text, 18, devicePixelRatioF())));
    connect(m_copy, &QToolButton::clicked, this, &PageAddEditPage::copyLink);
    linkRow->addWidget(m_copy);
    column->addWidget(m_linkBox);
    column->addStretch(1);

    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    setTabOrder(m_title, m_source->editor());
}

void PageAddEditPage::rebuildChips() {
    if (!m_chipRow)
        return;
    QLayout* row = m_chipRow->layout();
    qDeleteAll(m_chips);
    m_chips.clear();
    for (const PageTemplateInfo& info : std::as_const(_templates)) {
        auto* chip = new QPushButton(info.name, m_chipRow);
        chip->setCheckable(true);
        chip->setChecked(_selectedTemplateId == info.id);
        chip->setEnabled(!m_saving);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setProperty("templateId", info.id);
        chip->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                           " border-radius: 16px; padding: 6px 14px; }"
                           "QPushButton:checked { background: %2; color: white; font-weight: 600; }"
                           "QPushButton:focus { border: 2px solid %1; }")
                .arg(m_text.name(), m_accent.name()));
        const QString id = info.id;
        connect(chip, &QPushButton::clicked, this, [this, id] { selectTemplate(id); });
        // A chosen chip's text is bold: the chip is wide enough for that from the start.
        QFont bold = chip->font();
        bold.setWeight(QFont::DemiBold);
        chip->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(info.name) + 2 * 14 + 2 * 2 + 4);
        row->addWidget(chip);
        m_chips << chip;
    }
}

QPushButton* PageAddEditPage::templateChip(const QString& id) const {
    for (QPushButton* chip : m_chips) {
        if (chip->property("templateId").toString() == id)
            return chip;
    }
    return nullptr;
}

void PageAddEditPage::selectTemplate(const QString& id) {
    if (m_saving || m_loading || m_notFound)
        return;
    if (_selectedTemplateId == id) {
        // Deselecting keeps the text.
        _selectedTemplateId.reset();
        _isDirty = true;
    } else {
        for (const PageTemplateInfo& info : std::as_const(_templates)) {
            if (info.id != id)
                continue;
            const std::optional<QString> previousTemplate = _selectedTemplateId;
            _selectedTemplateId = id;
            _isDirty = true;
            // What the user wrote is one Ctrl+Z away: the template replaces it as one undoable
            // step, and the page says that it did, with Undo beside it.
            const QString previous = m_source->text();
            m_source->replaceText(info.html);
            if (!previous.trimmed().isEmpty()) {
                SnackBar::showWithAction(
                    this, t().templateApplied(), t().undo(),
                    [self = QPointer<PageAddEditPage>(this), previous, previousTemplate] {
                        if (self)
                            self->restoreBeforeTemplate(previous, previousTemplate);
                    });
            }
        }
    }
    for (QPushButton* chip : std::as_const(m_chips))
        chip->setChecked(_selectedTemplateId == chip->property("templateId").toString());
}

void PageAddEditPage::restoreBeforeTemplate(const QString& html, const std::optional<QString>& templateId) {
    if (m_saving || m_loading || m_notFound)
        return;
    m_source->replaceText(html);
    _selectedTemplateId = templateId;
    _isDirty = true;
    for (QPushButton* chip : std::as_const(m_chips))
        chip->setChecked(_selectedTemplateId == chip->property("templateId").toString());
}

void PageAddEditPage::_markDirty() {
    if (_isDirty || m_loading || m_saving)
        return;
    _isDirty = true;
}

void PageAddEditPage::setPublic(bool on) {
    if (m_saving || !m_form)
        return;
    const bool changed = on != _isPublic;
    _isPublic = on;
    if (!on)
        _communityVisible = true;
    // A change of sharing is a change like any other: leaving asks, and saving keeps it.
    if (changed && !m_loading)
        _isDirty = true;
    updateSharing();
}

void PageAddEditPage::setCommunityVisible(bool on) {
    if (m_saving || !m_form)
        return;
    if (on != _communityVisible && !m_loading)
        _isDirty = true;
    _communityVisible = on;
    updateSharing();
}

void PageAddEditPage::updateSharing() {
    if (!m_form)
        return;
    const QSignalBlocker a(m_publicSwitch);
    const QSignalBlocker b(m_communitySwitch);
    m_publicSwitch->setChecked(_isPublic);
    m_communitySwitch->setChecked(_communityVisible);
    m_communityBox->setVisible(_isPublic);
    const bool hasLink = _isPublic && _publicToken && !_publicToken->isEmpty();
    m_linkBox->setVisible(hasLink);
    if (hasLink) {
        const QString link = _getPublicLink(*_publicToken);
        m_linkLabel->setText(link);
        m_linkLabel->setToolTip(link);
    }
}

QString PageAddEditPage::_getPublicLink(const QString& token) const {
    ApiManager* api = m_registry.read(appManagersProvider)->apiManager();
    return PageRules::publicLink(api ? api->baseUrl() : QString(), QStringLiteral("page"), token,
                                 PageRules::publicWebOrigin());
}

void PageAddEditPage::copyLink() {
    if (!_publicToken || _publicToken->isEmpty())
        return;
    m_registry.read(clipboardProvider)->setText(_getPublicLink(*_publicToken));
    SnackBar::show(this, t().linkCopied());
}

void PageAddEditPage::showSaveState() {
    if (!m_form)
        return;
    m_save->setEnabled(!m_saving);
    m_saveRing->setVisible(m_saving);
    m_title->setEnabled(!m_saving);
    m_source->setEnabled(!m_saving);
    m_publicSwitch->setEnabled(!m_saving);
    m_communitySwitch->setEnabled(!m_saving);
    for (QPushButton* chip : std::as_const(m_chips))
        chip->setEnabled(!m_saving);
}

QCoro::Task<> PageAddEditPage::_savePage() {
    if (!canSave())
        co_return;
    const QString title = m_title->text().trimmed();
    if (title.isEmpty()) {
        SnackBar::show(this, t().enterPageTitle());
        co_return;
    }
    QPointer<PageAddEditPage> self(this);
    beginSave();
    QString html = m_source->text().trimmed();
    if (html.isEmpty())
        html = QStringLiteral("<p></p>");
    try {
        if (!_page) {
            co_await m_pages->addPage(m_workspaceId, title, html, _isPublic, _communityVisible,
                                      _selectedTemplateId);
        } else {
            PageChanges changes{title, html, _communityVisible, _selectedTemplateId};
            co_await m_pages->updatePage(_page->id, m_workspaceId, _isPublic, changes);
        }
        if (!self)
            co_return;
        _isDirty = false;
        m_saving = false;
        showSaveState();
        SnackBar::show(this, t().pageSaved());
        Q_EMIT saved();
        QTimer::singleShot(0, this, [this] { navigateBack(); });
        co_return;
    } catch (const std::exception& e) {
        if (self)
            saveFailed(e);
    }
}

void PageAddEditPage::reportSaveFailure(const std::exception& error) {
    SnackBar::show(this, t().pageSaveError(QStringLiteral("Exception: ") + QString::fromUtf8(error.what())),
                   EditorSupport::errorColor);
}

bool PageAddEditPage::_confirmDiscardIfDirty() {
    if (!hasUnsavedChanges())
        return true;
    return confirmsDiscard();
}
