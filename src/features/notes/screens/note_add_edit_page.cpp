#include "features/notes/screens/note_add_edit_page.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/managers/api_manager.h"
#include "core/managers/app_managers.h"
#include "core/managers/user_activity_logger.h"
#include "core/managers/validator_manager.h"
#include "core/platform/clipboard.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/url_opener.h"
#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/richtext/delta.h"
#include "core/richtext/delta_document.h"
#include "core/richtext/html_to_delta.h"
#include "core/router/ui/root_navigator.h"
#include "core/sync/sync_service.h"
#include "core/sync/sync_status_text.h"
#include "core/utils/asset_loader.h"
#include "core/utils/clock.h"
#include "core/utils/palette_helper.h"
#include "core/utils/spawn.h"
#include "features/notes/providers/note_provider.h"
#include "features/notes/services/note_export_service.h"
#include "features/notes/services/note_import_service.h"
#include "features/notes/widgets/quill_paper.h"
#include "features/notes/widgets/quill_toolbar.h"
#include "features/notes/widgets/rich_text_controller.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/tinted_icon.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextOption>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <qcorofuture.h>

namespace {
const QString kEmptyPlaceholder =
    QStringLiteral("⚠️ This note appears empty. Edit and re‑save to restore content.");
const QColor kSaveColor(0x5B, 0x4E, 0xE8);

struct Serialised {
    QString json;
    QString plain;
};

// The stored forms of a document, made away from the UI thread from what was taken of it.
Serialised serialise(const DeltaDocument::Snapshot& snapshot) {
    const Delta delta = DeltaDocument::fromSnapshot(snapshot);
    return {delta.toJson(), delta.plainText()};
}

// A stored note's body built away from the UI thread: the editor's document, handed over to
// the UI thread, and the stored form the editor gives back for it (what the next automatic save
// is compared with). No document when the stored text is not a readable Delta.
struct Prepared {
    // Owned by whoever receives it.
    QTextDocument* document = nullptr;
    QString json;
};

// The settings of the editor's own document that a replacement must keep.
struct DocumentSettings {
    QFont font;
    QTextOption option;
    qreal margin = 4;
    qreal indentWidth = 40;
};

Prepared prepare(const QString& deltaJson, const DocumentSettings& settings, QThread* uiThread) {
    Prepared prepared;
    if (deltaJson.isEmpty())
        return prepared;
    const std::optional<Delta> delta = Delta::fromJson(deltaJson);
    if (!delta)
        return prepared;
    const Delta normalized = delta->normalized();
    prepared.json = normalized.toJson();
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(settings.font);
    document->setDefaultTextOption(settings.option);
    document->setDocumentMargin(settings.margin);
    document->setIndentWidth(settings.indentWidth);
    DeltaDocument::loadLines(deltaLines(normalized), document.get());
    document->moveToThread(uiThread);
    prepared.document = document.release();
    return prepared;
}

// Pieces between runs of white space (line and paragraph ends included), counted without
// building them.
int wordsIn(const QString& text) {
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

// "1 word", "2 words".
QString wordCountText(int words) {
    return t().wordCount(words);
}

QString exceptionText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

QString readTextFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    // Outside files are read up to a bound the converters accept anyway.
    const QByteArray bytes = file.read(HtmlToDelta::kMaxHtmlBytes + 1);
    return QString::fromUtf8(bytes);
}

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

// ---- _SharingBottomSheet ----

_SharingBottomSheet::_SharingBottomSheet(Registry& registry, BoolNotifier* isPublic,
                                         BoolNotifier* communityVisible, TokenNotifier* publicToken,
                                         bool isSaving, std::function<void(bool)> onPublicChanged,
                                         std::function<void(bool)> onCommunityVisibleChanged,
                                         LinkBuilder getPublicLink, QWidget* parent)
    : QDialog(parent)
    , m_registry(registry)
    , m_isPublic(isPublic)
    , m_communityVisible(communityVisible)
    , m_token(publicToken)
    , m_getPublicLink(std::move(getPublicLink)) {
    setObjectName(QStringLiteral("SharingBottomSheet"));
    setWindowTitle(t().makePublic());
    setModal(true);
    const ThemePalette palette = currentViewPalette(registry);
    const QColor surface = palette.color(QStringLiteral("color-surface"), Qt::white);
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::black);
    const QColor tint = palette.color(QStringLiteral("color-primary-500"), QColor(0x7B, 0x1F, 0xA2));
    setAutoFillBackground(true);
    QPalette pal = this->palette();
    pal.setColor(QPalette::Window, surface);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::ButtonText, text);
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 16);
    column->setSpacing(10);
    auto* handle = new QWidget(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: rgba(128,128,128,0.5); border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    // Settings rows: the text at the start, the switch at the end.
    const QString switchStyle = QStringLiteral("QCheckBox { color: %1; font-size: 15px; }").arg(text.name());
    m_public = new ToggleSwitch(t().makePublic(), this);
    m_public->setStyleSheet(switchStyle);
    m_public->setTrackAtEnd(true);
    m_public->setEnabled(!isSaving);
    column->addWidget(m_public);
    auto* hint = new QLabel(t().publicNoteHint(), this);
    QFont small = hint->font();
    small.setPixelSize(12);
    hint->setFont(small);
    QPalette dim = hint->palette();
    QColor dimText = text;
    dimText.setAlphaF(0.65);
    dim.setColor(QPalette::WindowText, dimText);
    hint->setPalette(dim);
    column->addWidget(hint);

    m_communityRow = new QWidget(this);
    auto* communityLayout = new QVBoxLayout(m_communityRow);
    communityLayout->setContentsMargins(0, 0, 0, 0);
    m_community = new ToggleSwitch(t().showInCommunity(), m_communityRow);
    m_community->setStyleSheet(switchStyle);
    m_community->setTrackAtEnd(true);
    communityLayout->addWidget(m_community);
    column->addWidget(m_communityRow);

    m_linkBox = new QWidget(this);
    m_linkBox->setObjectName(QStringLiteral("linkBox"));
    QColor boxTint = tint;
    boxTint.setAlphaF(0.2);
    m_linkBox->setStyleSheet(QStringLiteral("#linkBox { background: %1; border-radius: 10px; }")
                                 .arg(boxTint.name(QColor::HexArgb)));
    m_linkBox->setAttribute(Qt::WA_StyledBackground, true);
    auto* linkRow = new QHBoxLayout(m_linkBox);
    linkRow->setContentsMargins(12, 8, 8, 8);
    m_link = new QLabel(m_linkBox);
    QFont mono = m_link->font();
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    m_link->setFont(mono);
    m_link->setTextFormat(Qt::PlainText);
    m_link->setMinimumWidth(100);
    m_link->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    linkRow->addWidget(m_link, 1);
    m_copy = new QToolButton(m_linkBox);
    m_copy->setIcon(
        QIcon(tintedIcon(QStringLiteral("icons/glyph/icon-copy.svg"), text, 20, devicePixelRatioF())));
    m_copy->setIconSize(QSize(20, 20));
    m_copy->setAutoRaise(true);
    m_copy->setToolTip(t().copyLink());
    m_copy->setAccessibleName(t().copyLink());
    m_copy->setCursor(Qt::PointingHandCursor);
    connect(m_copy, &QToolButton::clicked, this, &_SharingBottomSheet::copyLink);
    linkRow->addWidget(m_copy);
    column->addWidget(m_linkBox);

    m_close = new QPushButton(t().close(), this);
    m_close->setFlat(true);
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(m_close, 0, Qt::AlignHCenter);

    connect(m_public, &QCheckBox::clicked, this, [onPublicChanged](bool value) { onPublicChanged(value); });
    connect(m_community, &QCheckBox::clicked, this,
            [onCommunityVisibleChanged](bool value) { onCommunityVisibleChanged(value); });
    for (HolderBase* holder : {static_cast<HolderBase*>(isPublic), static_cast<HolderBase*>(communityVisible),
                               static_cast<HolderBase*>(publicToken)})
        connect(holder, &HolderBase::changed, this, &_SharingBottomSheet::refresh);
    refresh();
}

void _SharingBottomSheet::refresh() {
    if (!m_isPublic || !m_communityVisible || !m_token)
        return;
    const bool isPublic = m_isPublic->state();
    m_public->setChecked(isPublic);
    m_community->setChecked(m_communityVisible->state());
    m_communityRow->setVisible(isPublic);
    const std::optional<QString> token = m_token->state();
    const bool showLink = isPublic && token && !token->isEmpty();
    m_linkBox->setVisible(showLink);
    if (showLink) {
        const QString link = m_getPublicLink(QStringLiteral("note"), *token);
        m_link->setToolTip(link);
        m_link->setAccessibleName(link);
        m_link->setProperty("link", link);
        fitLink();
    }
    if (isVisible())
        placeAtBottom();
}

void _SharingBottomSheet::fitLink() {
    const QString link = m_link->property("link").toString();
    // Until the sheet is laid out the label has no width of its own: the box's width then.
    const int width =
        m_link->isVisible() ? m_link->width() : m_linkBox->width() - m_copy->sizeHint().width() - 28;
    m_link->setText(m_link->fontMetrics().elidedText(link, Qt::ElideMiddle, qMax(100, width)));
}

void _SharingBottomSheet::copyLink() {
    if (!m_token || !m_token->state())
        return;
    m_registry.read(clipboardProvider)->setText(m_getPublicLink(QStringLiteral("note"), *m_token->state()));
    // Said in the sheet, where the user is looking: the page underneath is covered by it.
    SnackBar::show(this, t().linkCopied());
}

void _SharingBottomSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    refresh();
    placeAtBottom();
}

void _SharingBottomSheet::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (m_linkBox->isVisible())
        QTimer::singleShot(0, this, &_SharingBottomSheet::fitLink);
}

void _SharingBottomSheet::placeAtBottom() {
    // Along the bottom edge of the window that opened it, growing upwards as rows appear.
    QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    if (!host)
        return;
    const int width = qMin(host->width(), 560);
    layout()->activate();
    const int wanted =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setFixedSize(width, qMax(wanted, layout()->totalMinimumSize().height()));
    move(host->mapToGlobal(QPoint((host->width() - width) / 2, host->height() - height())));
}

// ---- NoteAddEditPage ----

NoteAddEditPage::NoteAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> noteId,
                                 QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_notes(registry.read(notesProvider))
    , m_workspaceId(std::move(workspaceId))
    , m_noteId(std::move(noteId))
    , _titleCtrl(new QLineEdit)
    , m_editor(new NoteTextEdit)
    , _quillController(new RichTextController(m_editor, this))
    , _isPublicNotifier(new BoolNotifier(false, this))
    , _communityVisibleNotifier(new BoolNotifier(true, this))
    , _publicTokenNotifier(new TokenNotifier(std::nullopt, this))
    , _wordCountTimer(new QTimer(this))
    , _autoSaveTimer(new QTimer(this))
    , m_syncTimer(new QTimer(this))
    , m_confirmDiscard(EditorSupport::confirmDiscard)
    , m_stack(new QStackedLayout(this))
    , m_loadingView(EditorSupport::busyIndicator(this)) {
    setObjectName(QStringLiteral("NoteAddEditPage"));
    m_editor->setUrlOpener(registry.read(urlOpenerProvider));
    _wordCountTimer->setSingleShot(true);
    _wordCountTimer->setInterval(500);
    _autoSaveTimer->setSingleShot(true);
    _autoSaveTimer->setInterval(2000);
    connect(_wordCountTimer, &QTimer::timeout, this,
            [this] { spawn(countWords(), QStringLiteral("NoteAddEditPage.countWords")); });
    connect(_autoSaveTimer, &QTimer::timeout, this,
            [this] { spawn(_save(true), QStringLiteral("NoteAddEditPage._save")); });
    m_syncTimer->setSingleShot(true);
    m_syncTimer->setInterval(kQuietSyncMs);
    connect(m_syncTimer, &QTimer::timeout, this, [this] {
        spawn(m_registry.read(syncServiceProvider)->syncNow(), QStringLiteral("NoteAddEditPage.sync"));
    });
    connect(registry.read(syncVersionProvider), &HolderBase::changed, this,
            [this] { spawn(reloadIfChangedElsewhere(), QStringLiteral("NoteAddEditPage.reload")); });

    // Colours of the page.
    const QList<ThemePalette>& palettes = registry.read(allPalettesProvider)->palettes();
    const ColorScheme& scheme = registry.read(themeDataProvider)->state().colorScheme;
    if (palettes.isEmpty()) {
        m_primary600 = QColor(0x8E, 0xA7, 0xE9);
        m_primary300 = QColor(0xD0, 0xDD, 0xF7);
        m_textColor = Qt::black;
        m_borderColor = QColor(128, 128, 128, 77);
    } else {
        const ThemePalette palette =
            safeGetPalette(palettes, registry.read(currentPaletteIdProvider)->state());
        m_primary600 = palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer);
        m_primary300 = palette.color(QStringLiteral("color-primary-300"), scheme.surfaceContainerHighest);
        m_textColor = palette.color(QStringLiteral("color-text-primary"), Qt::black);
        m_borderColor = palette.color(QStringLiteral("color-border"), QColor(128, 128, 128, 77));
    }

    m_stack->addWidget(m_loadingView);
    connect(_titleCtrl, &QLineEdit::textChanged, this, &NoteAddEditPage::_onTextChanged);
    connect(m_editor, &QTextEdit::textChanged, this, &NoteAddEditPage::_onTextChanged);
    connect(m_editor, &QTextEdit::cursorPositionChanged, this, &NoteAddEditPage::_onContentChanged);
    for (HolderBase* holder :
         {static_cast<HolderBase*>(_isPublicNotifier), static_cast<HolderBase*>(_communityVisibleNotifier)})
        connect(holder, &HolderBase::changed, this, [this] {
            refreshAppBar();
            if (!m_settingContent)
                markChanged();
        });
    spawn(_loadNote(), QStringLiteral("NoteAddEditPage._loadNote"));
}

NoteAddEditPage::~NoteAddEditPage() {
    saveOnClose();
    syncPendingNow();
    setUnsavedForSync(false);
    // The children outlive this part of the page while they are taken down; none may call back.
    m_editor->disconnect(this);
    _titleCtrl->disconnect(this);
    _quillController->disconnect();
    _autoSaveTimer->stop();
    _wordCountTimer->stop();
    try {
        m_registry.read(appManagersProvider)
            ->validatorManager()
            ->removeInput(QStringLiteral("note-title-le"));
    } catch (...) {
        // Never registered.
    }
    // The editor and the title field belong to the paper when it was built.
    if (!m_paper) {
        delete m_editor;
        delete _titleCtrl;
    }
}

void NoteAddEditPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    QTimer::singleShot(0, this, [this] {
        // The page may have been built before it had a window, or the navigator put the focus
        // on the page as a whole when it showed it: the first field takes it now, unless the
        // user already chose a field of the page.
        const QWidget* focused = QApplication::focusWidget();
        if (!m_page || (focused != _titleCtrl && focused != m_editor))
            focusFirstField();
        m_registry.read(titleBarProvider)->set(_note ? t().editNote() : t().newNote());
        try {
            m_registry.read(appManagersProvider)
                ->validatorManager()
                ->registerWidget([this] { return _titleCtrl->text(); }, QStringLiteral("note-title-le"),
                                 QStringLiteral("note_add_edit"), EditorSupport::messageSink(this),
                                 QStringLiteral("note.title"));
        } catch (const std::exception& e) {
            spawn(UserActivityLogger::instance().logError(exceptionText(e), std::nullopt,
                                                          QStringLiteral("NoteAddEditPage")));
        }
    });
}

QCoro::Task<> NoteAddEditPage::_loadNote() {
    QPointer<NoteAddEditPage> self(this);
    if (!m_noteId) {
        _autoSaveEnabled = true;
        _isLoading = false;
        buildPage();
        if (m_shown)
            m_registry.read(titleBarProvider)->set(t().newNote());
        Q_EMIT loaded();
        co_return;
    }
    _isLoading = true;
    std::optional<Note> row;
    Prepared prepared;
    bool failed = false;
    try {
        row = co_await m_registry.read(databaseProvider)->getNote(*m_noteId);
    } catch (const std::exception& e) {
        failed = true;
        spawn(UserActivityLogger::instance().logError(QStringLiteral("Note load failed: ") + exceptionText(e),
                                                      std::nullopt, QStringLiteral("NoteAddEditPage")));
    }
    if (!self)
        co_return;
    // Still loading while the body is read on the worker thread.
    _isLoading = !failed && row;
    if (failed) {
        // Never a new note in its place: a save would write a second copy of it.
        m_loadFailed = true;
        showUnavailable(t().noteLoadFailed());
    } else if (!row) {
        // An address of a note that exists nowhere never turns into a new note.
        showUnavailable(t().noteNotFound());
    } else {
        _note = NoteModel{row->id, row->title, row->content, row->createdAt.toLocal()};
        m_storedSignature = row->deltaJson + QChar(0x1F) + row->content + QChar(0x1F) + row->title +
                            QChar(0x1F) + row->paperColor;
        m_settingContent = true;
        _titleCtrl->setText(row->title);
        _paperColor = row->paperColor;
        _isPublicNotifier->set(row->isPublic);
        _communityVisibleNotifier->set(row->communityVisible);
        _publicTokenNotifier->set(row->publicToken);
        if (row->content.isEmpty() || row->content == QLatin1String("<p><br/></p>")) {
            _autoSaveEnabled = false;
            QJsonArray ops;
            ops.append(QJsonObject{{QStringLiteral("insert"), kEmptyPlaceholder + QLatin1Char('\n')}});
            loadDocument(ops);
        } else {
            _autoSaveEnabled = true;
            // The stored text is read and built into a document on a worker thread, so a long
            // note does not stall the window; the editor then takes that document over.
            QTextDocument* current = m_editor->document();
            const DocumentSettings settings{current->defaultFont(), current->defaultTextOption(),
                                            current->documentMargin(), current->indentWidth()};
            QFuture<Prepared> reading = QtConcurrent::run(prepare, row->deltaJson, settings, thread());
            prepared = co_await reading;
            if (!self) {
                delete prepared.document;
                co_return;
            }
            if (!prepared.document) {
                // A body that came from the server as HTML.
                if (const std::optional<Delta> delta = htmlToDelta(row->content);
                    delta && !delta->isEmpty()) {
                    DeltaDocument::load(*delta, m_editor->document());
                    ++_editorVersion;
                }
            } else {
                // The editor's own document (owned by its text control) makes way for it.
                QPointer<QTextDocument> previous(current);
                prepared.document->setParent(current->parent());
                m_editor->setDocument(prepared.document);
                if (previous && previous != m_editor->document())
                    delete previous.data();
                ++_editorVersion;
            }
        }
        // The note opens at its beginning, so only its first screen is laid out before it shows.
        m_editor->setTextCursor(QTextCursor(m_editor->document()));
        m_settingContent = false;
        _isLoading = false;
        buildPage();
        if (!prepared.json.isEmpty())
            m_lastSaved = Snapshot{prepared.json, _titleCtrl->text().trimmed(), _paperColor,
                                   _isPublicNotifier->state(), _communityVisibleNotifier->state()};
        else
            m_lastSaved = currentSnapshot();
        m_dirty = false;
        if (!row->title.isEmpty())
            _updateWordCountDebounced();
    }
    if (m_shown && !m_notFound)
        m_registry.read(titleBarProvider)->set(_note ? t().editNote() : t().newNote());
    Q_EMIT loaded();
}

void NoteAddEditPage::showUnavailable(const QString& message) {
    m_notFound = true;
    m_notFoundView = new QWidget(this);
    auto* column = new QVBoxLayout(m_notFoundView);
    auto* missing = new QLabel(message, m_notFoundView);
    missing->setTextFormat(Qt::PlainText);
    missing->setAlignment(Qt::AlignCenter);
    auto* back = new QPushButton(t().tooltipBack(), m_notFoundView);
    back->setProperty(RootNavigator::kBackActionProperty, true);
    connect(back, &QPushButton::clicked, this, [this] { navigateBack(); });
    column->addStretch(1);
    column->addWidget(missing);
    column->addWidget(back, 0, Qt::AlignCenter);
    column->addStretch(1);
    m_stack->addWidget(m_notFoundView);
    m_stack->setCurrentWidget(m_notFoundView);
}

void NoteAddEditPage::setUnsavedForSync(bool unsaved) {
    if (_note)
        m_registry.read(syncServiceProvider)->setUnsavedInEditor(QStringLiteral("notes"), _note->id, unsaved);
}

void NoteAddEditPage::syncPendingNow() {
    if (!m_syncTimer->isActive())
        return;
    m_syncTimer->stop();
    spawn(m_registry.read(syncServiceProvider)->syncNow(), QStringLiteral("NoteAddEditPage.sync"));
}

QCoro::Task<> NoteAddEditPage::reloadIfChangedElsewhere() {
    QPointer<NoteAddEditPage> self(this);
    if (!_note || !m_page || m_dirty || _isSaving || m_autoSaving || _isLoading)
        co_return;
    std::optional<Note> row;
    try {
        row = co_await m_registry.read(databaseProvider)->getNote(_note->id);
    } catch (const std::exception& e) {
        spawn(
            UserActivityLogger::instance().logError(QStringLiteral("Note reload failed: ") + exceptionText(e),
                                                    std::nullopt, QStringLiteral("NoteAddEditPage")));
        co_return;
    }
    // Typing that began meanwhile wins: the pulled version stays in the store for later.
    if (!self || !row || m_dirty || _isSaving || m_autoSaving)
        co_return;
    const QString signature = row->deltaJson + QChar(0x1F) + row->content + QChar(0x1F) + row->title +
                              QChar(0x1F) + row->paperColor;
    if (signature == m_storedSignature)
        co_return;
    const std::optional<Delta> delta =
        row->deltaJson.isEmpty() ? htmlToDelta(row->content) : Delta::fromJson(row->deltaJson);
    m_settingContent = true;
    _titleCtrl->setText(row->title);
    _paperColor = row->paperColor;
    if (m_paper)
        m_paper->setPaperColor(_paperColor);
    if (m_toolbar)
        m_toolbar->setPaperColor(_paperColor);
    _isPublicNotifier->set(row->isPublic);
    _communityVisibleNotifier->set(row->communityVisible);
    _publicTokenNotifier->set(row->publicToken);
    if (delta) {
        DeltaDocument::load(*delta, m_editor->document());
        ++_editorVersion;
    }
    m_settingContent = false;
    _note->title = row->title;
    _note->content = row->content;
    m_storedSignature = signature;
    m_lastSaved = currentSnapshot();
    m_dirty = false;
    _updateWordCountDebounced();
}

void NoteAddEditPage::loadDocument(const QJsonArray& ops) {
    const QString json = QString::fromUtf8(QJsonDocument(ops).toJson(QJsonDocument::Compact));
    if (const std::optional<Delta> delta = Delta::fromJson(json)) {
        DeltaDocument::load(*delta, m_editor->document());
        ++_editorVersion;
    }
}

void NoteAddEditPage::buildPage() {
    if (m_page)
        return;
    m_page = new QWidget(this);
    auto* column = new QVBoxLayout(m_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // App bar.
    auto* appBar = new QWidget(m_page);
    appBar->setAutoFillBackground(true);
    QPalette barPalette = appBar->palette();
    barPalette.setColor(QPalette::Window, m_primary600);
    barPalette.setColor(QPalette::WindowText, m_textColor);
    appBar->setPalette(barPalette);
    auto* bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(8, 6, 8, 6);
    auto* back =
        appBarButton(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"),
                     t().tooltipBack(), m_textColor, appBar);
    back->setProperty(RootNavigator::kBackActionProperty, true);
    connect(back, &QToolButton::clicked, this, &NoteAddEditPage::requestBack);
    bar->addWidget(back);
    m_appBarTitle = new QLabel(appBar);
    QFont titleFont = m_appBarTitle->font();
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    m_appBarTitle->setFont(titleFont);
    bar->addWidget(m_appBarTitle, 1);
    m_share = appBarButton(QString(), QString(), m_textColor, appBar);
    connect(m_share, &QToolButton::clicked, this, [this] { _showSharingSheet(); });
    bar->addWidget(m_share);
    m_saveIcon = appBarButton(QStringLiteral("💾"), QStringLiteral("Save"), m_textColor, appBar);
    connect(m_saveIcon, &QToolButton::clicked, this,
            [this] { spawn(_save(false), QStringLiteral("NoteAddEditPage._save")); });
    bar->addWidget(m_saveIcon);
    m_more = appBarButton(QStringLiteral("⋮"), t().templates(), m_textColor, appBar);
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
            [this](QAction* action) { onMenuSelected(action->data().toString()); });
    m_more->setMenu(m_menu);
    m_more->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(m_more);
    column->addWidget(appBar);

    // Toolbar.
    m_toolbar = new QuillToolbar(
        m_registry, _quillController, m_primary600, m_primary300, m_textColor, _paperColor,
        [this](const QString& color) { setPaperColor(color); }, m_page);
    column->addWidget(m_toolbar);

    // Paper.
    m_scroll = new QScrollArea(m_page);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QColor border = m_primary600;
    border.setAlphaF(0.3);
    m_paper = new QuillPaper(m_editor, border, _titleCtrl, _paperColor);
    m_scroll->setWidget(m_paper);
    column->addWidget(m_scroll, 1);

    // Bottom bar.
    auto* bottom = new QWidget(m_page);
    bottom->setObjectName(QStringLiteral("noteBottomBar"));
    bottom->setAttribute(Qt::WA_StyledBackground, true);
    bottom->setStyleSheet(QStringLiteral("#noteBottomBar { background: %1; border-top: 0.5px solid %2; }")
                              .arg(m_primary600.name(), m_borderColor.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(16, 8, 16, 8);
    QColor dim = m_textColor;
    dim.setAlphaF(0.7);
    m_wordLabel = new QLabel(wordCountText(_wordCount), bottom);
    m_wordLabel->setStyleSheet(QStringLiteral("color: %1;").arg(dim.name(QColor::HexArgb)));
    row->addWidget(m_wordLabel);
    row->addStretch(1);
    m_statusLabel = new QLabel(bottom);
    m_statusColor = dim;
    showSaveStatus();
    row->addWidget(m_statusLabel);
    m_saveButton = new QPushButton(QStringLiteral("💾 ") + t().save(), bottom);
    m_saveButton->setCursor(Qt::PointingHandCursor);
    m_saveButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 18px;"
                       " padding: 8px 18px; font-weight: 600; }"
                       "QPushButton:focus { border: 2px solid white; }")
            .arg(kSaveColor.name()));
    connect(m_saveButton, &QPushButton::clicked, this,
            [this] { spawn(_save(false), QStringLiteral("NoteAddEditPage._save")); });
    row->addWidget(m_saveButton);
    auto* ring = new QProgressBar(bottom);
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setFixedSize(36, 8);
    m_savingRing = ring;
    row->addWidget(ring);
    column->addWidget(bottom);

    m_stack->addWidget(m_page);
    m_stack->setCurrentWidget(m_page);
    refreshAppBar();
    refreshSaving();
    // Tab order: title, editor, then the bars.
    setTabOrder(_titleCtrl, m_editor);
    // Enter in the title goes on to the text, as Tab does.
    connect(_titleCtrl, &QLineEdit::returnPressed, m_editor,
            [this] { m_editor->setFocus(Qt::TabFocusReason); });
    // Ctrl+S saves from anywhere on the page, the text included.
    auto* save = new QShortcut(QKeySequence::Save, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(save, &QShortcut::activated, this,
            [this] { spawn(_save(false), QStringLiteral("NoteAddEditPage._save")); });
    focusFirstField();
}

void NoteAddEditPage::focusFirstField() {
    if (!m_page || !_titleCtrl || !m_editor)
        return;
    // A new note starts with its title; a stored one with its text, at its beginning.
    if (_note)
        m_editor->setFocus(Qt::OtherFocusReason);
    else
        _titleCtrl->setFocus(Qt::OtherFocusReason);
}

void NoteAddEditPage::refreshAppBar() {
    if (!m_page)
        return;
    m_appBarTitle->setText(_note ? t().editNote() : t().newNote());
    QPalette pal = m_appBarTitle->palette();
    pal.setColor(QPalette::WindowText, m_textColor);
    m_appBarTitle->setPalette(pal);
    const bool isPublic = _isPublicNotifier->state();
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

void NoteAddEditPage::refreshSaving() {
    if (!m_page)
        return;
    m_saveButton->setVisible(!_isSaving);
    m_savingRing->setVisible(_isSaving);
    m_saveIcon->setEnabled(!_isSaving);
    m_saveIcon->setText(_isSaving ? QStringLiteral("⏳") : QStringLiteral("💾"));
    showSaveStatus();
}

void NoteAddEditPage::setSaveStatus(const QString& status) {
    _saveStatus = status;
    showSaveStatus();
}

void NoteAddEditPage::showSaveStatus() {
    if (!m_statusLabel)
        return;
    m_statusLabel->setText(_saveStatus);
    // Italic only for left-to-right text: the fonts at hand have no slanted Arabic letters, and
    // a slanted font without them shows empty boxes.
    m_statusLabel->setStyleSheet(
        QStringLiteral("color: %1; font-style: %2;")
            .arg(m_statusColor.name(QColor::HexArgb),
                 _saveStatus.isRightToLeft() ? QStringLiteral("normal") : QStringLiteral("italic")));
}

void NoteAddEditPage::setPaperColor(const QString& color) {
    if (color == _paperColor)
        return;
    _paperColor = color;
    if (m_paper)
        m_paper->setPaperColor(color);
    if (m_toolbar)
        m_toolbar->setPaperColor(color);
    markChanged();
}

void NoteAddEditPage::_onTextChanged() {
    if (m_settingContent)
        return;
    markChanged();
    _onContentChanged();
}

void NoteAddEditPage::markChanged() {
    m_dirty = true;
    setUnsavedForSync(true);
    // "Saved" holds until the note changes again.
    if (_saveStatus == t().saved())
        setSaveStatus(t().unsaved());
    if (!m_settingContent)
        _triggerAutoSave();
}

void NoteAddEditPage::_onContentChanged() {
    if (m_settingContent)
        return;
    _updateWordCountDebounced();
    _triggerAutoSave();
}

void NoteAddEditPage::_updateWordCountDebounced() {
    _wordCountTimer->start();
}

QCoro::Task<> NoteAddEditPage::countWords() {
    QPointer<NoteAddEditPage> self(this);
    const int round = ++m_wordCountRound;
    const QString text = m_editor->document()->toRawText();
    int words = 0;
    if (text.size() < 20000) {
        words = wordsIn(text);
    } else {
        // A long note is counted on a worker thread; a count that a newer one overtook is dropped.
        QFuture<int> counting = QtConcurrent::run(wordsIn, text);
        words = co_await counting;
        if (!self || round != m_wordCountRound)
            co_return;
    }
    _wordCount = words;
    if (m_wordLabel)
        m_wordLabel->setText(wordCountText(_wordCount));
}

void NoteAddEditPage::_triggerAutoSave() {
    if (!_autoSaveEnabled || !_note || _isSaving)
        return;
    _autoSaveTimer->start();
}

bool NoteAddEditPage::bodyIsBlank() const {
    return m_editor->document()->toPlainText().trimmed().isEmpty();
}

bool NoteAddEditPage::canSaveAutomatically() const {
    return _note && _autoSaveEnabled && !bodyIsBlank() && !m_workspaceId.isEmpty();
}

QString NoteAddEditPage::deltaJson() const {
    return DeltaDocument::read(m_editor->document()).toJson();
}

NoteAddEditPage::Snapshot NoteAddEditPage::currentSnapshot() const {
    return {deltaJson(), _titleCtrl->text().trimmed(), _paperColor, _isPublicNotifier->state(),
            _communityVisibleNotifier->state()};
}

QCoro::Task<bool> NoteAddEditPage::_save(bool isAutoSave) {
    QPointer<NoteAddEditPage> self(this);
    if (_isLoading || m_notFound)
        co_return false;
    if (bodyIsBlank()) {
        if (!isAutoSave)
            SnackBar::show(this, QStringLiteral("Cannot save empty note – please add some content."),
                           QColor(0xF5, 0x7C, 0x00), EditorSupport::messageDurationMs);
        co_return false;
    }
    if (isAutoSave && !_autoSaveEnabled)
        co_return false;
    if (!isAutoSave) {
        if (_isSaving)
            co_return false;
        try {
            if (!m_registry.read(appManagersProvider)
                     ->validatorManager()
                     ->validate(QStringLiteral("note-title-le"))
                     .isValid)
                co_return false;
        } catch (const ValidationError&) {
            // Not registered yet (the first frame has not passed).
        }
        if (_titleCtrl->text().trimmed().isEmpty()) {
            EditorSupport::showMessage(this, t().pleaseEnterTitle());
            co_return false;
        }
    }
    if (m_workspaceId.isEmpty()) {
        EditorSupport::showMessage(this, t().noWorkspaceSelected());
        co_return false;
    }
    if (isAutoSave) {
        // Nothing changed since the last save (a cursor move alone): nothing to write.
        if (!m_dirty)
            co_return true;
        if (m_autoSaving || _isSaving) {
            _autoSaveTimer->start();
            co_return false;
        }
        m_autoSaving = true;
    } else {
        _isSaving = true;
        _autoSaveTimer->stop();
        setSaveStatus(t().saving());
        refreshSaving();
    }
    const bool wasDirty = m_dirty;
    m_dirty = false;
    // Only the text and where its formats lie are taken here; the stored forms are made on a
    // worker thread, so a long note does not stall typing.
    const DeltaDocument::Snapshot taken = DeltaDocument::snapshot(m_editor->document());
    const QString title = _titleCtrl->text().trimmed();
    const QString paper = _paperColor;
    const bool isPublic = _isPublicNotifier->state();
    const bool community = _communityVisibleNotifier->state();
    QFuture<Serialised> future = QtConcurrent::run(serialise, taken);
    const Serialised body = co_await future;
    if (!self)
        co_return false;
    const Snapshot snapshot{body.json, title, paper, isPublic, community};
    if (isAutoSave && m_lastSaved && *m_lastSaved == snapshot) {
        m_autoSaving = false;
        co_return true;
    }
    NoteFields fields;
    fields.workspaceId = m_workspaceId;
    fields.title = title;
    fields.content = body.plain;
    fields.deltaJson = body.json;
    fields.paperColor = paper;
    fields.isPublic = isPublic;
    fields.communityVisible = community;
    std::optional<QString> failure;
    QString told;
    try {
        if (!_note) {
            const QString id = co_await m_notes->addNote(fields);
            if (self && !_note) {
                _note = NoteModel{id, title, body.plain, Clock::current().now()};
                m_noteId = id;
            }
        } else if (isAutoSave) {
            const QString id = _note->id;
            co_await m_notes->saveAutomatically(id, fields);
        } else {
            const QString id = _note->id;
            co_await m_notes->updateNote(id, fields);
        }
    } catch (const std::exception& e) {
        failure = exceptionText(e);
        told = SyncStatusText::saveFailed(e);
    }
    if (!self)
        co_return !failure;
    if (isAutoSave)
        m_autoSaving = false;
    if (!failure) {
        m_lastSaved = snapshot;
        m_storedSignature = fields.deltaJson + QChar(0x1F) + fields.content + QChar(0x1F) + fields.title +
                            QChar(0x1F) + fields.paperColor;
        if (!m_dirty)
            setUnsavedForSync(false);
        // Automatic saves sync once the writer pauses; a save by hand has synced already.
        if (isAutoSave)
            m_syncTimer->start();
        else
            m_syncTimer->stop();
        if (isAutoSave)
            ++m_autoSavesWritten;
        // A change typed while the save ran keeps the note marked as changed.
        setSaveStatus(m_dirty ? t().unsaved() : t().saved());
        Q_EMIT saved();
        if (!isAutoSave) {
            _isSaving = false;
            refreshSaving();
            refreshAppBar();
            navigateBack();
        }
        co_return true;
    }
    m_dirty = m_dirty || wasDirty;
    spawn(UserActivityLogger::instance().logError(QStringLiteral("Note save failed: ") + *failure,
                                                  std::nullopt, QStringLiteral("NoteAddEditPage")));
    // The user reads a plain sentence; the statement and its error are in the log only.
    if (!isAutoSave)
        SnackBar::show(this, told, EditorSupport::errorColor);
    setSaveStatus(t().error());
    if (!isAutoSave) {
        _isSaving = false;
        refreshSaving();
    }
    co_return false;
}

bool NoteAddEditPage::hasUnsavedChanges() const {
    if (_isLoading || m_notFound || !m_page)
        return false;
    if (!_note)
        return !_titleCtrl->text().trimmed().isEmpty() || !bodyIsBlank();
    return m_dirty;
}

void NoteAddEditPage::requestBack() {
    spawn(leave(), QStringLiteral("NoteAddEditPage.leave"));
}

QCoro::Task<> NoteAddEditPage::leave() {
    QPointer<NoteAddEditPage> self(this);
    if (_isSaving)
        co_return;
    if (!hasUnsavedChanges()) {
        _autoSaveTimer->stop();
        syncPendingNow();
        navigateBack();
        co_return;
    }
    if (canSaveAutomatically()) {
        // The pending automatic save runs now instead of being dropped.
        _autoSaveTimer->stop();
        const bool ok = co_await _save(true);
        if (!self)
            co_return;
        if (ok && !m_dirty) {
            syncPendingNow();
            navigateBack();
            co_return;
        }
    }
    if (m_confirmDiscard(this)) {
        _autoSaveTimer->stop();
        m_dirty = false;
        navigateBack();
    }
}

void NoteAddEditPage::saveOnClose() {
    // Closed another way than the back button (the window, another route) with a change of a
    // stored note still waiting for its automatic save: write it now.
    if (!m_page || !m_dirty || !canSaveAutomatically() || m_autoSaving)
        return;
    const Delta delta = DeltaDocument::read(m_editor->document());
    NoteFields fields;
    fields.workspaceId = m_workspaceId;
    fields.title = _titleCtrl->text().trimmed();
    fields.content = delta.plainText();
    fields.deltaJson = delta.toJson();
    fields.paperColor = _paperColor;
    fields.isPublic = _isPublicNotifier->state();
    fields.communityVisible = _communityVisibleNotifier->state();
    if (m_lastSaved && m_lastSaved->deltaJson == fields.deltaJson && m_lastSaved->title == fields.title &&
        m_lastSaved->paperColor == fields.paperColor && m_lastSaved->isPublic == fields.isPublic &&
        m_lastSaved->communityVisible == fields.communityVisible)
        return;
    spawn(m_notes->updateNote(_note->id, fields), QStringLiteral("NoteAddEditPage.saveOnClose"));
}

void NoteAddEditPage::navigateBack() {
    if (m_back)
        m_back();
    else
        EditorSupport::navigateBack(this);
}

// ---- Menu ----

void NoteAddEditPage::onMenuSelected(const QString& value) {
    if (value == QLatin1String("template"))
        spawn(_applyTemplate(), QStringLiteral("NoteAddEditPage._applyTemplate"));
    else if (value == QLatin1String("export_html"))
        spawn(_exportHtml(), QStringLiteral("NoteAddEditPage._exportHtml"));
    else if (value == QLatin1String("export_md"))
        spawn(_exportMarkdown(), QStringLiteral("NoteAddEditPage._exportMarkdown"));
    else if (value == QLatin1String("export_pdf"))
        spawn(_exportPdf(), QStringLiteral("NoteAddEditPage._exportPdf"));
    else if (value == QLatin1String("import_html"))
        spawn(_importHtml(), QStringLiteral("NoteAddEditPage._importHtml"));
    else if (value == QLatin1String("import_md"))
        spawn(_importMarkdown(), QStringLiteral("NoteAddEditPage._importMarkdown"));
}

void NoteAddEditPage::replaceDocument(const QString& json) {
    const std::optional<Delta> delta = Delta::fromJson(json);
    if (!delta)
        throw std::runtime_error("The document cannot be read.");
    // One step of the editor's history, so that undo brings the old body back.
    QTextCursor cursor(m_editor->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    QTextDocument scratch;
    DeltaDocument::load(*delta, &scratch);
    QTextCursor all(&scratch);
    all.select(QTextCursor::Document);
    cursor.insertFragment(QTextDocumentFragment(all));
    // The first line takes the block format of the template's first line.
    QTextCursor first(m_editor->document());
    first.setBlockFormat(scratch.begin().blockFormat());
    cursor.endEditBlock();
    QTextCursor start(m_editor->document());
    start.setPosition(0);
    m_editor->setTextCursor(start);
}

QCoro::Task<> NoteAddEditPage::_applyTemplate() {
    QPointer<NoteAddEditPage> self(this);
    try {
        bool ok = false;
        const QByteArray bytes =
            AssetLoader::current().load(QStringLiteral("config/note_templates.json"), &ok);
        if (!ok)
            throw std::runtime_error("The templates cannot be read.");
        const QJsonDocument json = QJsonDocument::fromJson(bytes);
        if (!json.isObject() || !json.object().value(QStringLiteral("templates")).isArray())
            throw std::runtime_error("The templates are malformed.");
        const QJsonArray templates = json.object().value(QStringLiteral("templates")).toArray();
        QStringList names;
        for (const QJsonValue& entry : templates) {
            if (!entry.isObject())
                throw std::runtime_error("A template is malformed.");
            names << entry.toObject().value(QStringLiteral("name")).toString();
        }
        std::optional<int> chosen;
        if (m_chooseTemplate) {
            chosen = m_chooseTemplate(this, names);
        } else {
            QDialog dialog(this);
            dialog.setWindowTitle(t().templates());
            auto* column = new QVBoxLayout(&dialog);
            auto* title = new QLabel(t().templates(), &dialog);
            QFont bold = title->font();
            bold.setBold(true);
            title->setFont(bold);
            column->addWidget(title);
            auto* list = new QListWidget(&dialog);
            list->addItems(names);
            list->setCurrentRow(0);
            column->addWidget(list);
            auto* buttons = new QDialogButtonBox(&dialog);
            buttons->addButton(t().cancel(), QDialogButtonBox::RejectRole);
            connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
            connect(list, &QListWidget::itemActivated, &dialog, [&dialog] { dialog.accept(); });
            connect(list, &QListWidget::itemClicked, &dialog, [&dialog] { dialog.accept(); });
            column->addWidget(buttons);
            list->setFocus();
            if (dialog.exec() == QDialog::Accepted && list->currentRow() >= 0)
                chosen = list->currentRow();
        }
        if (!self || !chosen)
            co_return;
        const QJsonValue delta = templates.at(*chosen).toObject().value(QStringLiteral("delta"));
        if (!delta.isArray())
            throw std::runtime_error("The template has no document.");
        // The note's own text comes back with Undo in the message, or with Ctrl+Z.
        const bool hadText = !m_editor->document()->toPlainText().trimmed().isEmpty();
        const QString before = deltaJson();
        replaceDocument(QString::fromUtf8(QJsonDocument(delta.toArray()).toJson(QJsonDocument::Compact)));
        if (hadText) {
            SnackBar::showWithAction(this, t().templateApplied(), t().undo(), [self, before] {
                if (self)
                    self->replaceDocument(before);
            });
        } else {
            SnackBar::show(this, t().templateApplied());
        }
    } catch (const std::exception&) {
        if (self)
            SnackBar::show(this, t().errorGeneric());
    }
}

FileDialogs* NoteAddEditPage::fileDialogs() {
    return m_dialogs ? m_dialogs : m_registry.read(fileDialogsProvider);
}

QCoro::Task<> NoteAddEditPage::exportFile(int kind) {
    QPointer<NoteAddEditPage> self(this);
    const QString json = deltaJson();
    const QString title = _titleCtrl->text().trimmed();
    const QString paper = _paperColor;
    try {
        std::optional<QString> path;
        if (kind == 0)
            path = co_await NoteExportService::shareHtml(json, paper, title);
        else if (kind == 1)
            path = co_await NoteExportService::shareMarkdown(json, title);
        else
            path = co_await NoteExportService::exportPdf(json, paper, title);
        if (!self || !path)
            co_return;
        SnackBar::show(this, kind == 0   ? t().htmlSavedTo(*path)
                             : kind == 1 ? t().markdownSavedTo(*path)
                                         : t().pdfSavedTo(*path));
    } catch (const std::exception& e) {
        if (self)
            SnackBar::show(this, t().exportFailed(exceptionText(e)), EditorSupport::errorColor);
    }
}

QCoro::Task<> NoteAddEditPage::_exportHtml() {
    co_await exportFile(0);
}

QCoro::Task<> NoteAddEditPage::_exportMarkdown() {
    co_await exportFile(1);
}

QCoro::Task<> NoteAddEditPage::_exportPdf() {
    co_await exportFile(2);
}

QCoro::Task<> NoteAddEditPage::importFile(bool html) {
    QPointer<NoteAddEditPage> self(this);
    try {
        const QStringList extensions = html ? QStringList{QStringLiteral("html"), QStringLiteral("htm")}
                                            : QStringList{QStringLiteral("md"), QStringLiteral("markdown")};
        const QString title = html ? t().importHtml() : t().importMarkdown();
        const std::optional<QString> path = co_await fileDialogs()->openFile(title, extensions);
        if (!self || !path || path->isEmpty())
            co_return;
        const QString text = readTextFile(*path);
        const QString json =
            html ? NoteImportService::importHtml(text) : NoteImportService::importMarkdown(text);
        if (json.isEmpty()) {
            SnackBar::show(
                this,
                t().importFailed(html ? QStringLiteral("Invalid HTML") : QStringLiteral("Invalid Markdown")),
                EditorSupport::errorColor);
            co_return;
        }
        replaceDocument(json);
        SnackBar::show(this, t().importSuccess());
    } catch (const std::exception& e) {
        if (self)
            SnackBar::show(this, t().importFailed(exceptionText(e)), EditorSupport::errorColor);
    }
}

QCoro::Task<> NoteAddEditPage::_importHtml() {
    co_await importFile(true);
}

QCoro::Task<> NoteAddEditPage::_importMarkdown() {
    co_await importFile(false);
}

// ---- Sharing ----

QString NoteAddEditPage::publicWebOrigin() {
    bool ok = false;
    const QJsonObject website =
        QJsonDocument::fromJson(AssetLoader::current().load(QStringLiteral("config/website.json"), &ok))
            .object();
    for (const char* key : {"public_web_origin", "base_url"}) {
        const QUrl url(website.value(QLatin1String(key)).toString());
        if ((url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
            !url.host().isEmpty())
            return url
                .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                .toString(QUrl::StripTrailingSlash);
    }
    return QStringLiteral("https://tolvane.app");
}

QString NoteAddEditPage::publicLink(const QString& baseUrl, const QString& kind, const QString& token,
                                    const QString& fallbackOrigin) {
    const QString path = QStringLiteral("/community/") + kind + QLatin1Char('/') + token;
    const QUrl url(baseUrl.trimmed(), QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
        !url.host().isEmpty()) {
        QString origin = url.scheme() + QStringLiteral("://") + url.host(QUrl::FullyEncoded);
        if (url.host().contains(QLatin1Char(':')))
            origin = url.scheme() + QStringLiteral("://[") + url.host(QUrl::FullyEncoded) + QLatin1Char(']');
        if (url.port() >= 0)
            origin += QLatin1Char(':') + QString::number(url.port());
        return origin + path;
    }
    return fallbackOrigin + path;
}

QString NoteAddEditPage::_getPublicLink(const QString& kind, const QString& token) const {
    QString baseUrl;
    try {
        if (ApiManager* api = m_registry.read(appManagersProvider)->apiManager())
            baseUrl = api->baseUrl();
    } catch (...) {
        // Not set up: the public web address stands in.
    }
    return publicLink(baseUrl, kind, token, publicWebOrigin());
}

_SharingBottomSheet* NoteAddEditPage::_showSharingSheet() {
    auto* sheet = new _SharingBottomSheet(
        m_registry, _isPublicNotifier, _communityVisibleNotifier, _publicTokenNotifier, _isSaving,
        [this](bool value) {
            _isPublicNotifier->set(value);
            if (!value)
                _communityVisibleNotifier->set(true);
        },
        [this](bool value) { _communityVisibleNotifier->set(value); },
        [this](const QString& kind, const QString& token) { return _getPublicLink(kind, token); }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}
