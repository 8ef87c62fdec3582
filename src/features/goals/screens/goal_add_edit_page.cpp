#include "features/goals/screens/goal_add_edit_page.h"

#include "core/managers/user_activity_logger.h"
#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/utils/palette_helper.h"
#include "core/utils/spawn.h"
#include "features/goals/providers/goal_provider.h"
#include "features/goals/widgets/goal/add_goal_row.h"
#include "features/goals/widgets/goal/editor_goal_tile.h"
#include "features/timings/widgets/timing/timing_header_controls.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/settings_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
ThemePalette editorFallback() {
    ThemePalette palette = BuiltInPalettes::dovizedi();
    palette.colors.insert(QStringLiteral("color-primary-400"), QColor(0xB4, 0xC6, 0xF2));
    palette.colors.insert(QStringLiteral("color-primary-300"), QColor(0xD0, 0xDD, 0xF7));
    return palette;
}
} // namespace

GoalAddEditPage::GoalAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> goalBookId,
                                 QWidget* parent)
    : EditorPage(registry, QStringLiteral("GoalAddEditPage"), t().goalBookNotFound(), parent)
    , m_books(registry.read(goalBooksProvider))
    , m_goals(registry.read(goalsProvider))
    , m_workspaceId(std::move(workspaceId))
    , m_goalBookId(std::move(goalBookId))
    , m_confirmDelete([](QWidget* parent, const QString& heading, const QString& message) {
        return confirmAction(parent, heading, message, t().cancel(), t().delete_());
    }) {
    spawn(_loadGoalBook(), QStringLiteral("GoalAddEditPage._loadGoalBook"));
}

GoalAddEditPage::~GoalAddEditPage() = default;

int GoalAddEditPage::cardSide(int width, int height) {
    const double factor = width >= 600 ? 0.6 : 0.9;
    return qMax(200, int(std::min(width, height) * factor));
}

QCoro::Task<> GoalAddEditPage::_loadGoalBook() {
    QPointer<GoalAddEditPage> self(this);
    m_loading = true;
    bool loadGoals = false;
    if (m_goalBookId) {
        for (const GoalBookModel& book : m_books->booksOf(m_workspaceId)) {
            if (book.id == *m_goalBookId)
                m_book = book;
        }
        // Opened before the workspace's books were loaded (or hidden by the member filter): the
        // store knows it.
        if (!m_book) {
            std::optional<GoalBookModel> stored;
            // Read before the wait: the page may be gone when the failure comes back.
            UserActivityLogger* const log = m_registry.read(activityLoggerProvider);
            try {
                stored = co_await m_books->findGoalBook(*m_goalBookId);
            } catch (const std::exception& e) {
                EditorSupport::logReadFailure(log, QStringLiteral("GoalAddEditPage"), e);
            }
            if (!self)
                co_return;
            if (stored && stored->workspaceId == m_workspaceId)
                m_book = stored;
            loadGoals = m_book.has_value();
        }
        m_notFound = !m_book;
    }
    if (m_book) {
        m_currentId = m_book->id;
        loadGoals = loadGoals || !m_goals->state().contains(m_book->id);
    }
    m_loading = false;
    if (m_notFound) {
        showNotFound();
    } else {
        buildForm();
        if (m_book)
            _titleCtrl->setText(m_book->title);
        m_initialTitle = _titleCtrl->text();
        showView(m_page);
        if (loadGoals)
            spawn(m_goals->loadGoals(m_book->id), QStringLiteral("GoalAddEditPage.loadGoals"));
    }
    finishLoading();
}

void GoalAddEditPage::buildForm() {
    const ThemePalette palette =
        safeGetPalette(m_registry.read(allPalettesProvider)->palettes(),
                       m_registry.read(currentPaletteIdProvider)->state(), editorFallback());
    const ColorScheme& scheme = m_registry.read(themeDataProvider)->state().colorScheme;
    m_cardColor = palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer);
    m_addRowColor = palette.color(QStringLiteral("color-primary-500"), scheme.primaryContainer);
    m_rowColor = palette.color(QStringLiteral("color-primary-400"), m_addRowColor);
    m_selectedRowColor = palette.color(QStringLiteral("color-primary-300"), scheme.surfaceContainerHighest);
    m_text = palette.color(QStringLiteral("color-text-primary"), Qt::white);

    m_page = new QWidget(this);
    m_card = new QWidget(m_page);
    m_card->setObjectName(QStringLiteral("goalBookCard"));
    m_card->setAttribute(Qt::WA_StyledBackground, true);
    m_card->setStyleSheet(
        QStringLiteral("#goalBookCard { background: %1; border-radius: 18px; }").arg(m_cardColor.name()));
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // A visible label: the field alone reads as a heading, not as something to type into.
    auto* titleLabel = new QLabel(t().title(), m_card);
    titleLabel->setObjectName(QStringLiteral("goalBookTitleLabel"));
    titleLabel->setAlignment(Qt::AlignCenter);
    _titleCtrl = new QLineEdit(m_card);
    titleLabel->setBuddy(_titleCtrl);
    _titleCtrl->setFrame(false);
    _titleCtrl->setAlignment(Qt::AlignCenter);
    _titleCtrl->setPlaceholderText(t().title());
    _titleCtrl->setAccessibleName(t().title());
    QFont heading = _titleCtrl->font();
    heading.setPixelSize(18);
    heading.setWeight(QFont::Medium);
    _titleCtrl->setFont(heading);
    QColor hint = m_text;
    hint.setAlphaF(0.6);
    QPalette titlePalette = _titleCtrl->palette();
    titlePalette.setColor(QPalette::Text, m_text);
    titlePalette.setColor(QPalette::PlaceholderText, hint);
    _titleCtrl->setPalette(titlePalette);
    _titleCtrl->setStyleSheet(
        QStringLiteral(
            "QLineEdit { background: transparent; color: %1; border: none; border-bottom: 1px solid %2; }")
            .arg(m_text.name(), hint.name(QColor::HexArgb)));
    // Full text colour: a small label needs all the contrast the card gives it.
    titleLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(m_text.name()));
    column->addWidget(titleLabel);
    column->addWidget(_titleCtrl);
    auto* scroll = new QScrollArea(m_card);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    m_listHost = new QWidget;
    m_listHost->setAutoFillBackground(false);
    m_list = new QVBoxLayout(m_listHost);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(6);
    _addGoalCtrl = new QLineEdit;
    m_addRow = new AddGoalRow(m_registry, _addGoalCtrl, m_text, m_addRowColor, m_listHost);
    m_addRow->hide();
    connect(m_addRow, &AddGoalRow::confirmed, this,
            [this] { spawn(_confirmAddGoal(), QStringLiteral("GoalAddEditPage._confirmAddGoal")); });
    connect(m_addRow, &AddGoalRow::cancelled, this, &GoalAddEditPage::_cancelAddGoal);
    m_list->addWidget(m_addRow);
    m_list->addStretch(1);
    scroll->setWidget(m_listHost);
    column->addWidget(scroll, 1);

    m_icons = new QWidget(m_page);
    auto* iconRow = new QHBoxLayout(m_icons);
    iconRow->setContentsMargins(0, 0, 0, 0);
    iconRow->setSpacing(24);
    m_trash = makeIconButton(m_registry, QStringLiteral("assets/icons/ui-multi/icon-trashcan.svg"),
                             QStringLiteral("goal_delete"), t().delete_(), 40, m_icons);
    m_plus = makeIconButton(m_registry, QStringLiteral("assets/icons/ui-multi/icon-plus.svg"),
                            QStringLiteral("goal_add"), t().goalDescriptionHint(), 40, m_icons);
    iconRow->addWidget(m_trash);
    iconRow->addWidget(m_plus);
    connect(m_trash, &QPushButton::clicked, this, &GoalAddEditPage::_deleteSelectedGoal);
    connect(m_plus, &QPushButton::clicked, this, &GoalAddEditPage::_showAddGoalRow);

    auto* back = new RoundBackButton(m_page);
    back->pinToStart(16, 12);
    useAsBackButton(back);

    m_saveButton = EditorSupport::floatingSaveButton(m_page);
    bindSaveShortcut(m_saveButton);
    connect(m_saveButton, &QPushButton::clicked, this,
            [this] { spawn(_save(), QStringLiteral("GoalAddEditPage._save")); });
    connect(m_goals, &HolderBase::changed, this, &GoalAddEditPage::rebuildGoals);
    setTabOrder(_titleCtrl, m_plus);
    rebuildGoals();
    updateButtons();
}

EditorGoalTile* GoalAddEditPage::tileFor(const QString& goalId) const {
    const qsizetype index = m_tileIds.indexOf(goalId);
    return index < 0 ? nullptr : m_tiles.at(index);
}

void GoalAddEditPage::rebuildGoals() {
    if (!m_list)
        return;
    // An inline edit in progress keeps what was typed across a reload.
    bool editFocused = false;
    if (m_editingGoal) {
        if (EditorGoalTile* tile = tileFor(*m_editingGoal); tile && tile->editField()) {
            m_editDraft = tile->editField()->text();
            editFocused = tile->editField()->hasFocus();
        }
    }
    for (EditorGoalTile* tile : std::as_const(m_tiles))
        tile->deleteLater();
    m_tiles.clear();
    m_tileIds.clear();
    const QList<GoalModel> goals = m_currentId ? m_goals->goalsOf(*m_currentId) : QList<GoalModel>();
    // A goal that is gone can be neither selected nor edited; a reload first publishes an empty
    // list for a moment, which must not drop the selection.
    const auto gone = [&](const std::optional<QString>& id) {
        return id && !goals.isEmpty() &&
               std::none_of(goals.cbegin(), goals.cend(), [&](const GoalModel& g) { return g.id == *id; });
    };
    if (gone(m_selectedGoal))
        m_selectedGoal.reset();
    if (gone(m_editingGoal)) {
        m_editingGoal.reset();
        m_editDraft.reset();
    }
    int index = 0;
    for (const GoalModel& goal : goals) {
        const bool editing = m_editingGoal == goal.id;
        auto* tile =
            new EditorGoalTile(m_registry, goal.description, goal.completed, m_text, editing,
                               m_selectedGoal == goal.id ? m_selectedRowColor : m_rowColor, m_listHost);
        const QString id = goal.id;
        connect(tile, &EditorGoalTile::tapped, this, [this, id] { tapGoal(id); });
        connect(tile, &EditorGoalTile::doubleTapped, this, [this, id] { _enterEditMode(id); });
        connect(tile, &EditorGoalTile::toggled, this, [this, id] { toggleGoal(id); });
        connect(tile, &EditorGoalTile::saveRequested, this,
                [this, id](const QString& text) { _saveEditGoal(id, text); });
        connect(tile, &EditorGoalTile::cancelRequested, this, &GoalAddEditPage::_cancelEditGoal);
        m_list->insertWidget(index++, tile);
        m_tiles << tile;
        m_tileIds << id;
        if (editing) {
            const bool fresh = !m_editDraft;
            if (m_editDraft)
                tile->editField()->setText(*m_editDraft);
            if (editFocused || fresh)
                QTimer::singleShot(0, tile->editField(), [field = tile->editField()] { field->setFocus(); });
        }
    }
    updateButtons();
}

void GoalAddEditPage::updateButtons() {
    if (!m_saveButton)
        return;
    m_trash->setVisible(m_selectedGoal.has_value());
    placeWidgets();
}

void GoalAddEditPage::showSaveState() {
    updateButtons();
}

void GoalAddEditPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeWidgets();
}

void GoalAddEditPage::placeWidgets() {
    if (!m_page || !m_card)
        return;
    const int iconsHeight = 56;
    const int availableHeight = qMax(0, m_page->height() - RoundBackButton::kClearance - iconsHeight - 24);
    const int side = cardSide(m_page->width(), availableHeight);
    const int x = (m_page->width() - side) / 2;
    const int y = RoundBackButton::kClearance + qMax(0, (availableHeight - side) / 2);
    m_card->setGeometry(x, y, side, side);
    m_icons->adjustSize();
    m_icons->move((m_page->width() - m_icons->width()) / 2, y + side + 12);
    EditorSupport::updateSaveButton(m_saveButton, m_page, m_book.has_value(), m_saving);
}

void GoalAddEditPage::_showAddGoalRow() {
    if (!m_addRow)
        return;
    // "+" never drops what was typed: an inline edit is saved and a typed goal added first,
    // and the row stays open for the next one.
    if (m_editingGoal) {
        if (EditorGoalTile* tile = tileFor(*m_editingGoal); tile && tile->editField()) {
            const QString text = tile->editField()->text().trimmed();
            if (!text.isEmpty() && text != tile->description().trimmed())
                _saveEditGoal(*m_editingGoal, text);
            else
                _cancelEditGoal();
        }
    }
    if (m_addRowShown) {
        if (!_addGoalCtrl->text().trimmed().isEmpty())
            spawn(_confirmAddGoal(), QStringLiteral("GoalAddEditPage._confirmAddGoal"));
        _addGoalCtrl->setFocus();
        return;
    }
    m_addRowShown = true;
    _addGoalCtrl->clear();
    m_addRow->show();
    _addGoalCtrl->setFocus();
}

void GoalAddEditPage::_cancelAddGoal() {
    if (!m_addRow)
        return;
    m_addRowShown = false;
    m_addRow->hide();
    _addGoalCtrl->clear();
}

QCoro::Task<> GoalAddEditPage::_confirmAddGoal() {
    if (!m_addRow)
        co_return;
    // The line empties at once, so the next goal is typed into an empty line while this one is
    // stored (a goal typed meanwhile never runs into the one before it).
    const QString typed = _addGoalCtrl->text().trimmed();
    if (!typed.isEmpty()) {
        m_pendingGoals << typed;
        _addGoalCtrl->clear();
    }
    // A save that runs takes the new goal after its own.
    if (m_saving || m_pendingGoals.isEmpty())
        co_return;
    QPointer<GoalAddEditPage> self(this);
    GoalBooksNotifier* books = m_books;
    GoalsNotifier* goals = m_goals;
    m_saving = true;
    updateButtons();
    try {
        while (!m_pendingGoals.isEmpty()) {
            const QString text = m_pendingGoals.constFirst();
            if (!m_currentId) {
                const QString typedTitle = _titleCtrl->text().trimmed();
                const QString title = typedTitle.isEmpty() ? t().goalUntitled() : typedTitle;
                const QString id = co_await books->addGoalBook(m_workspaceId, title);
                if (!self)
                    co_return;
                m_currentId = id;
                m_book = books->book(id);
                if (m_book && m_book->workspaceId != m_workspaceId)
                    m_book.reset();
                if (!m_book)
                    m_book = GoalBookModel{id, m_workspaceId, title};
                if (typedTitle.isEmpty())
                    _titleCtrl->setText(title);
                m_initialTitle = _titleCtrl->text();
            }
            co_await goals->addGoal(*m_currentId, text);
            if (!self)
                co_return;
            m_pendingGoals.removeFirst();
            rebuildGoals();
        }
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        // Nothing typed is lost: the goal goes back into an empty line, and the goals after it
        // wait for the next confirmation.
        if (_addGoalCtrl->text().isEmpty() && !m_pendingGoals.isEmpty())
            _addGoalCtrl->setText(m_pendingGoals.takeFirst());
        EditorSupport::reportSaveFailure(this, m_registry.read(activityLoggerProvider),
                                         QStringLiteral("GoalAddEditPage"),
                                         QStringLiteral("Goal add failed: "), e,
                                         [](const QString& message) { return t().goalAddFailed(message); });
    }
    m_saving = false;
    updateButtons();
}

void GoalAddEditPage::tapGoal(const QString& goalId) {
    if (m_editingGoal && *m_editingGoal != goalId) {
        m_editingGoal.reset();
        m_editDraft.reset();
    }
    m_selectedGoal = m_selectedGoal == goalId ? std::nullopt : std::optional<QString>(goalId);
    rebuildGoals();
}

void GoalAddEditPage::_enterEditMode(const QString& goalId) {
    if (m_editingGoal == goalId)
        return;
    m_editingGoal = goalId;
    m_editDraft.reset();
    rebuildGoals();
}

void GoalAddEditPage::toggleGoal(const QString& goalId) {
    if (m_currentId)
        spawn(m_goals->toggleGoalCompletion(*m_currentId, goalId), QStringLiteral("GoalAddEditPage.toggle"));
}

void GoalAddEditPage::_saveEditGoal(const QString& goalId, const QString& text) {
    if (m_currentId)
        spawn(m_goals->updateGoalDescription(*m_currentId, goalId, text),
              QStringLiteral("GoalAddEditPage.edit"));
    m_editingGoal.reset();
    m_editDraft.reset();
    QTimer::singleShot(0, this, &GoalAddEditPage::rebuildGoals);
}

void GoalAddEditPage::_cancelEditGoal() {
    m_editingGoal.reset();
    m_editDraft.reset();
    // The tile that asked is still handling its signal; replace it once that is done.
    QTimer::singleShot(0, this, &GoalAddEditPage::rebuildGoals);
}

void GoalAddEditPage::_deleteSelectedGoal() {
    if (!m_selectedGoal || !m_currentId)
        return;
    QString description;
    for (const GoalModel& goal : m_goals->goalsOf(*m_currentId)) {
        if (goal.id == *m_selectedGoal)
            description = goal.description;
    }
    QPointer<GoalAddEditPage> self(this);
    if (m_confirmDelete && !m_confirmDelete(this, t().goalDelete(), t().confirmDeleteRecord(description)))
        return;
    if (!self || !m_selectedGoal || !m_currentId)
        return;
    spawn(m_goals->deleteGoal(*m_currentId, *m_selectedGoal), QStringLiteral("GoalAddEditPage.deleteGoal"));
    m_selectedGoal.reset();
    m_editingGoal.reset();
    m_editDraft.reset();
    rebuildGoals();
}

QCoro::Task<> GoalAddEditPage::_save() {
    if (!canSave() || !_titleCtrl)
        co_return;
    const QString title = _titleCtrl->text().trimmed();
    if (title.isEmpty())
        co_return;
    if (m_workspaceId.isEmpty()) {
        EditorSupport::showMessage(this, t().noWorkspaceSelected());
        co_return;
    }
    QPointer<GoalAddEditPage> self(this);
    GoalBooksNotifier* books = m_books;
    beginSave();
    try {
        if (!m_book) {
            const QString id = co_await books->addGoalBook(m_workspaceId, title);
            if (!self)
                co_return;
            m_currentId = id;
            m_book = books->book(id).value_or(GoalBookModel{id, m_workspaceId, title});
        } else {
            const QString id = m_book->id;
            co_await books->updateGoalBookTitle(id, title);
        }
        if (self)
            saveSucceeded();
    } catch (const std::exception& e) {
        if (self)
            saveFailed(e);
    }
}

void GoalAddEditPage::markSaved() {
    m_initialTitle = _titleCtrl->text();
}

void GoalAddEditPage::reportSaveFailure(const std::exception& error) {
    EditorSupport::reportSaveFailure(this, m_registry.read(activityLoggerProvider),
                                     QStringLiteral("GoalAddEditPage"),
                                     QStringLiteral("Goal book save failed: "), error,
                                     [](const QString& text) { return t().goalSaveFailed(text); });
}

bool GoalAddEditPage::hasUnsavedChanges() const {
    if (m_loading || m_notFound || !_titleCtrl)
        return false;
    // Goals are stored as soon as they are added; what can be lost is the typed title, a goal
    // being typed and an inline edit.
    if (_titleCtrl->text() != m_initialTitle)
        return true;
    if (!m_pendingGoals.isEmpty() || (m_addRowShown && !_addGoalCtrl->text().trimmed().isEmpty()))
        return true;
    if (m_editingGoal) {
        if (EditorGoalTile* tile = tileFor(*m_editingGoal); tile && tile->editField())
            return tile->editField()->text().trimmed() != tile->description().trimmed();
    }
    return false;
}
