#include "features/goals/screens/goal_add_edit_page.h"

#include "core/managers/user_activity_logger.h"
#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/utils/color_utils.h"
#include "core/utils/palette_helper.h"
#include "core/utils/spawn.h"
#include "core/utils/text_caps.h"
#include "features/goals/providers/goal_provider.h"
#include "features/goals/widgets/goal/add_goal_row.h"
#include "features/goals/widgets/goal/editor_goal_tile.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/field_ink.h"
#include "shared/widgets/input_cap.h"
#include "shared/widgets/keyed_rows.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/themed_svg_icon.h"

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
    : EditorPage(registry, QStringLiteral("GoalAddEditPage"), QStringLiteral("goal_books"),
                 t().goalBookNotFound(), parent,
                 {QStringLiteral("Goal book save failed: "),
                  [](const QString& failure) { return t().goalSaveFailed(failure); }})
    , _books(registry.read(goalBooksProvider))
    , _goals(registry.read(goalsProvider))
    , _workspaceId(std::move(workspaceId))
    , _goalBookId(std::move(goalBookId))
    , _confirmDelete(confirmDeletion) {
    spawn(_loadGoalBook(), QStringLiteral("GoalAddEditPage._loadGoalBook"));
}

GoalAddEditPage::~GoalAddEditPage() = default;

int GoalAddEditPage::cardSide(int width, int height) {
    const double factor = width >= 600 ? 0.6 : 0.9;
    return qMax(200, int(std::min(width, height) * factor));
}

QCoro::Task<> GoalAddEditPage::_loadGoalBook() {
    QPointer<GoalAddEditPage> self(this);
    _loading = true;
    bool loadGoals = false;
    if (_goalBookId) {
        for (const GoalBookModel& book : _books->booksOf(_workspaceId)) {
            if (book.id == *_goalBookId)
                _book = book;
        }
        // Opened before the workspace's books were loaded (or hidden by the member filter): the
        // store knows it.
        if (!_book) {
            std::optional<GoalBookModel> stored;
            // Read before the wait: the page may be gone when the failure comes back.
            UserActivityLogger* const log = _registry.read(activityLoggerProvider);
            try {
                stored = co_await _books->findGoalBook(*_goalBookId);
            } catch (const std::exception& e) {
                EditorSupport::logReadFailure(log, QStringLiteral("GoalAddEditPage"), e);
            }
            if (!self)
                co_return;
            if (stored && stored->workspaceId == _workspaceId)
                _book = stored;
            loadGoals = _book.has_value();
        }
        _notFound = !_book;
    }
    if (_book) {
        _currentId = _book->id;
        setSyncedRecord(_book->id);
        loadGoals = loadGoals || !_goals->state().contains(_book->id);
    }
    _loading = false;
    if (_notFound) {
        showNotFound();
    } else {
        buildForm();
        if (_book)
            _titleCtrl->setText(_book->title);
        fields().addText(QStringLiteral("title"), _titleCtrl);
        showView(_page);
        if (loadGoals)
            spawn(_goals->loadGoals(_book->id), QStringLiteral("GoalAddEditPage.loadGoals"));
    }
    finishLoading();
    if (isVisible())
        focusFirstField();
}

void GoalAddEditPage::buildForm() {
    const ThemePalette palette =
        safeGetPalette(_registry.read(allPalettesProvider)->palettes(),
                       _registry.read(currentPaletteIdProvider)->state(), editorFallback());
    const ColorScheme& scheme = _registry.read(themeDataProvider)->state().colorScheme;
    _cardColor = palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer);
    _addRowColor = palette.color(QStringLiteral("color-primary-500"), scheme.primaryContainer);
    _rowColor = palette.color(QStringLiteral("color-primary-400"), _addRowColor);
    _selectedRowColor = palette.color(QStringLiteral("color-primary-300"), scheme.surfaceContainerHighest);
    _text = palette.color(QStringLiteral("color-text-primary"), Qt::white);

    _page = new QWidget(this);
    _card = new QWidget(_page);
    _card->setObjectName(QStringLiteral("goalBookCard"));
    _card->setAttribute(Qt::WA_StyledBackground, true);
    _card->setStyleSheet(
        QStringLiteral("#goalBookCard { background: %1; border-radius: 18px; }").arg(_cardColor.name()));
    auto* column = new QVBoxLayout(_card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // A visible label: the field alone reads as a heading, not as something to type into.
    auto* titleLabel = new QLabel(t().title(), _card);
    titleLabel->setObjectName(QStringLiteral("goalBookTitleLabel"));
    titleLabel->setAlignment(Qt::AlignCenter);
    _titleCtrl = new QLineEdit(_card);
    InputCap::limit(_titleCtrl, TextCaps::madeCap(u"title"));
    setFirstField(_titleCtrl);
    titleLabel->setBuddy(_titleCtrl);
    _titleCtrl->setFrame(false);
    _titleCtrl->setAlignment(Qt::AlignCenter);
    _titleCtrl->setPlaceholderText(t().title());
    _titleCtrl->setAccessibleName(t().title());
    QFont heading = _titleCtrl->font();
    heading.setPixelSize(18);
    heading.setWeight(QFont::Medium);
    _titleCtrl->setFont(heading);
    const QColor hint = withOpacity(_text, 0.6);
    _titleCtrl->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; border-bottom: 1px solid %1; }")
            .arg(hint.name(QColor::HexArgb)));
    setFieldInk(_titleCtrl, {_cardColor}, _text, hint);
    // Full text colour: a small label needs all the contrast the card gives it.
    titleLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;")
                                  .arg(readableOn(_cardColor, _text, smallTextRatio).name()));
    column->addWidget(titleLabel);
    column->addWidget(_titleCtrl);
    auto* scroll = new QScrollArea(_card);
    _goalScroll = scroll;
    // The book's goals scroll with the keys: named for a screen reader.
    scroll->setAccessibleName(t().goalsMetricLabel());
    _listHost = new QWidget;
    _list = new QVBoxLayout(_listHost);
    _list->setContentsMargins(0, 0, 0, 0);
    _list->setSpacing(6);
    _addGoalCtrl = new QLineEdit;
    InputCap::limit(_addGoalCtrl, TextCaps::madeCap(u"description"));
    _addRow = new AddGoalRow(_registry, _addGoalCtrl, _text, _addRowColor, _listHost);
    _addRow->hide();
    connect(_addRow, &AddGoalRow::confirmed, this,
            [this] { spawn(_confirmAddGoal(), QStringLiteral("GoalAddEditPage._confirmAddGoal")); });
    connect(_addRow, &AddGoalRow::cancelled, this, &GoalAddEditPage::_cancelAddGoal);
    _list->addWidget(_addRow);
    _list->addStretch(1);
    // The goals' tiles go above the add row.
    _rows = std::make_unique<KeyedRows<GoalRow>>(_list,
                                                 [this](const GoalRow& row, int) { return makeTile(row); });
    makeClearScroll(scroll, _listHost);
    column->addWidget(scroll, 1);

    _icons = new QWidget(_page);
    auto* iconRow = new QHBoxLayout(_icons);
    iconRow->setContentsMargins(0, 0, 0, 0);
    iconRow->setSpacing(24);
    _trash = makeIconButton(_registry, QStringLiteral("assets/icons/ui-multi/icon-trashcan.svg"),
                            QStringLiteral("goal_delete"), t().delete_(), 40, _icons);
    _plus = makeIconButton(_registry, QStringLiteral("assets/icons/ui-multi/icon-plus.svg"),
                           QStringLiteral("goal_add"), t().goalAdd(), 40, _icons);
    iconRow->addWidget(_trash);
    iconRow->addWidget(_plus);
    connect(_trash, &QPushButton::clicked, this, &GoalAddEditPage::_deleteSelectedGoal);
    connect(_plus, &QPushButton::clicked, this, &GoalAddEditPage::_showAddGoalRow);

    addBackButton(_page);
    _saveButton =
        addFloatingSaveButton(_page, [this] { spawn(_save(), QStringLiteral("GoalAddEditPage._save")); });
    connect(_goals, &HolderBase::changed, this, &GoalAddEditPage::rebuildGoals);
    setTabOrder(_titleCtrl, _plus);
    rebuildGoals();
    updateButtons();
}

EditorGoalTile* GoalAddEditPage::tileFor(const QString& goalId) const {
    return _rows ? static_cast<EditorGoalTile*>(_rows->row(goalId)) : nullptr;
}

QList<EditorGoalTile*> GoalAddEditPage::goalTiles() const {
    QList<EditorGoalTile*> out;
    if (_rows) {
        for (QWidget* row : _rows->rows())
            out << static_cast<EditorGoalTile*>(row);
    }
    return out;
}

EditorGoalTile* GoalAddEditPage::makeTile(const GoalRow& row) {
    auto* tile = new EditorGoalTile(_registry, row.goal.description, row.goal.completed, row.text,
                                    row.editing, row.background, _listHost);
    const QString id = row.id;
    connect(tile, &EditorGoalTile::tapped, this, [this, id] { tapGoal(id); });
    connect(tile, &EditorGoalTile::doubleTapped, this, [this, id] { _enterEditMode(id); });
    connect(tile, &EditorGoalTile::toggled, this, [this, id] { toggleGoal(id); });
    connect(tile, &EditorGoalTile::saveRequested, this,
            [this, id](const QString& text) { _saveEditGoal(id, text); });
    connect(tile, &EditorGoalTile::cancelRequested, this, &GoalAddEditPage::_cancelEditGoal);
    return tile;
}

void GoalAddEditPage::rebuildGoals() {
    if (!_list)
        return;
    const QList<GoalModel> goals = _currentId ? _goals->goalsOf(*_currentId) : QList<GoalModel>();
    // A goal that is gone can be neither selected nor edited.
    const auto gone = [&](const std::optional<QString>& id) {
        return id &&
               std::none_of(goals.cbegin(), goals.cend(), [&](const GoalModel& g) { return g.id == *id; });
    };
    if (gone(_selectedGoal))
        _selectedGoal.reset();
    if (gone(_editingGoal)) {
        _editingGoal.reset();
        _editDraft.reset();
    }
    // An inline edit in progress keeps what was typed should its tile be made again.
    EditorGoalTile* editedBefore = _editingGoal ? tileFor(*_editingGoal) : nullptr;
    bool editFocused = false;
    if (editedBefore && editedBefore->editField()) {
        _editDraft = editedBefore->editField()->text();
        editFocused = editedBefore->editField()->hasFocus();
    }
    QList<GoalRow> rows;
    rows.reserve(goals.size());
    for (const GoalModel& goal : goals)
        rows << GoalRow{goal.id, goal, _editingGoal == goal.id, _text,
                        _selectedGoal == goal.id ? _selectedRowColor : _rowColor};
    // Only the tiles of goals that came, went or changed (their text, tick, selection or edit)
    // are made again; the others keep their place and the focus.
    _rows->show(rows);
    if (_editingGoal) {
        EditorGoalTile* tile = tileFor(*_editingGoal);
        if (tile && tile != editedBefore && tile->editField()) {
            const bool fresh = !_editDraft;
            if (_editDraft)
                tile->editField()->setText(*_editDraft);
            if (editFocused || fresh)
                QTimer::singleShot(0, tile->editField(), [field = tile->editField()] { field->setFocus(); });
        }
    }
    updateButtons();
}

void GoalAddEditPage::updateButtons() {
    if (!_saveButton)
        return;
    _trash->setVisible(_selectedGoal.has_value());
    placeWidgets();
}

void GoalAddEditPage::showSaveState() {
    updateButtons();
}

void GoalAddEditPage::placeWidgets() {
    if (!_page || !_card)
        return;
    const int iconsHeight = 56;
    const int availableHeight = qMax(0, _page->height() - RoundBackButton::kClearance - iconsHeight - 24);
    const int side = cardSide(_page->width(), availableHeight);
    // Square while its goals fit; taller, up to the room there is, as goals and the new-goal line
    // need it (beyond that the goals scroll).
    const int wanted = _card->layout()->sizeHint().height() - _goalScroll->sizeHint().height() +
                       _listHost->sizeHint().height() + 2 * _goalScroll->frameWidth();
    const int height = qBound(side, wanted, qMax(side, availableHeight));
    const int x = (_page->width() - side) / 2;
    const int y = RoundBackButton::kClearance + qMax(0, (availableHeight - height) / 2);
    _card->setGeometry(x, y, side, height);
    _icons->adjustSize();
    _icons->move((_page->width() - _icons->width()) / 2, y + height + 12);
    EditorSupport::updateSaveButton(_saveButton, _page, _book.has_value(), _saving);
}

void GoalAddEditPage::_showAddGoalRow() {
    if (!_addRow)
        return;
    // "+" never drops what was typed: an inline edit is saved and a typed goal added first,
    // and the row stays open for the next one.
    if (_editingGoal) {
        if (EditorGoalTile* tile = tileFor(*_editingGoal); tile && tile->editField()) {
            const QString text = tile->editField()->text().trimmed();
            if (!text.isEmpty() && text != tile->description().trimmed())
                _saveEditGoal(*_editingGoal, text);
            else
                _cancelEditGoal();
        }
    }
    if (_addRowShown) {
        if (!_addGoalCtrl->text().trimmed().isEmpty())
            spawn(_confirmAddGoal(), QStringLiteral("GoalAddEditPage._confirmAddGoal"));
        _addGoalCtrl->setFocus();
        return;
    }
    _addRowShown = true;
    _addGoalCtrl->clear();
    _addRow->show();
    placeWidgets();
    _addGoalCtrl->setFocus();
    // The new line shows whole, under the goals there are.
    QTimer::singleShot(0, _goalScroll,
                       [scroll = QPointer<QScrollArea>(_goalScroll), row = QPointer<QWidget>(_addRow)] {
                           if (scroll && row)
                               scroll->ensureWidgetVisible(row, 0, 8);
                       });
}

void GoalAddEditPage::_cancelAddGoal() {
    if (!_addRow)
        return;
    _addRowShown = false;
    _addRow->hide();
    _addGoalCtrl->clear();
    placeWidgets();
}

QCoro::Task<> GoalAddEditPage::_confirmAddGoal() {
    if (!_addRow)
        co_return;
    // The line empties at once, so the next goal is typed into an empty line while this one is
    // stored (a goal typed meanwhile never runs into the one before it).
    const QString typed = _addGoalCtrl->text().trimmed();
    if (!typed.isEmpty()) {
        _pendingGoals << typed;
        _addGoalCtrl->clear();
    }
    // A save that runs takes the new goal after its own.
    if (_saving || _pendingGoals.isEmpty())
        co_return;
    QPointer<GoalAddEditPage> self(this);
    GoalBooksNotifier* books = _books;
    GoalsNotifier* goals = _goals;
    _saving = true;
    updateButtons();
    try {
        while (!_pendingGoals.isEmpty()) {
            const QString text = _pendingGoals.constFirst();
            if (!_currentId) {
                const QString typedTitle = _titleCtrl->text().trimmed();
                const QString title = typedTitle.isEmpty() ? t().goalUntitled() : typedTitle;
                const QString id = co_await books->addGoalBook(_workspaceId, title);
                if (!self)
                    co_return;
                _currentId = id;
                _book = books->book(id);
                if (_book && _book->workspaceId != _workspaceId)
                    _book.reset();
                if (!_book)
                    _book = GoalBookModel{id, _workspaceId, title};
                if (typedTitle.isEmpty())
                    _titleCtrl->setText(title);
                setSyncedRecord(id);
                fields().keep();
            }
            co_await goals->addGoal(*_currentId, text);
            if (!self)
                co_return;
            _pendingGoals.removeFirst();
            rebuildGoals();
        }
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        // Nothing typed is lost: the goal goes back into an empty line, and the goals after it
        // wait for the next confirmation.
        if (_addGoalCtrl->text().isEmpty() && !_pendingGoals.isEmpty())
            _addGoalCtrl->setText(_pendingGoals.takeFirst());
        EditorSupport::reportSaveFailure(this, _registry.read(activityLoggerProvider),
                                         QStringLiteral("GoalAddEditPage"),
                                         QStringLiteral("Goal add failed: "), e,
                                         [](const QString& message) { return t().goalAddFailed(message); });
    }
    _saving = false;
    updateButtons();
}

void GoalAddEditPage::tapGoal(const QString& goalId) {
    if (_editingGoal && *_editingGoal != goalId) {
        _editingGoal.reset();
        _editDraft.reset();
    }
    _selectedGoal = _selectedGoal == goalId ? std::nullopt : std::optional<QString>(goalId);
    rebuildGoals();
}

void GoalAddEditPage::_enterEditMode(const QString& goalId) {
    if (_editingGoal == goalId)
        return;
    _editingGoal = goalId;
    _editDraft.reset();
    rebuildGoals();
}

void GoalAddEditPage::toggleGoal(const QString& goalId) {
    if (_currentId)
        spawn(_goals->toggleGoalCompletion(*_currentId, goalId), QStringLiteral("GoalAddEditPage.toggle"));
}

void GoalAddEditPage::_saveEditGoal(const QString& goalId, const QString& text) {
    if (_currentId)
        spawn(_goals->updateGoalDescription(*_currentId, goalId, text),
              QStringLiteral("GoalAddEditPage.edit"));
    _editingGoal.reset();
    _editDraft.reset();
    QTimer::singleShot(0, this, &GoalAddEditPage::rebuildGoals);
}

void GoalAddEditPage::_cancelEditGoal() {
    _editingGoal.reset();
    _editDraft.reset();
    // The tile that asked is still handling its signal; replace it once that is done.
    QTimer::singleShot(0, this, &GoalAddEditPage::rebuildGoals);
}

void GoalAddEditPage::_deleteSelectedGoal() {
    spawn(deleteSelectedGoalOnceAsked(), QStringLiteral("GoalAddEditPage.deleteGoal"));
}

QCoro::Task<> GoalAddEditPage::deleteSelectedGoalOnceAsked() {
    if (!_selectedGoal || !_currentId)
        co_return;
    QString description;
    for (const GoalModel& goal : _goals->goalsOf(*_currentId)) {
        if (goal.id == *_selectedGoal)
            description = goal.description;
    }
    QPointer<GoalAddEditPage> self(this);
    if (_confirmDelete) {
        const bool confirmed =
            co_await _confirmDelete(this, t().goalDelete(), t().confirmDeleteRecord(description));
        if (!self || !confirmed)
            co_return;
    }
    if (!_selectedGoal || !_currentId)
        co_return;
    spawn(_goals->deleteGoal(*_currentId, *_selectedGoal), QStringLiteral("GoalAddEditPage.deleteGoal"));
    _selectedGoal.reset();
    _editingGoal.reset();
    _editDraft.reset();
    rebuildGoals();
}

QCoro::Task<> GoalAddEditPage::_save() {
    if (!_titleCtrl)
        co_return;
    const std::optional<QString> title = titleToSave(_titleCtrl->text(), _workspaceId);
    if (!title)
        co_return;
    const auto write = [this, title = *title]() -> QCoro::Task<> {
        QPointer<GoalAddEditPage> self(this);
        GoalBooksNotifier* books = _books;
        if (!_book) {
            const QString workspaceId = _workspaceId;
            const QString id = co_await books->addGoalBook(workspaceId, title);
            if (!self)
                co_return;
            _currentId = id;
            _book = books->book(id).value_or(GoalBookModel{id, workspaceId, title});
            setSyncedRecord(id);
        } else if (fields().changed(QStringLiteral("title"))) {
            // A title left as it was is not written: another device's, pulled meanwhile, stays.
            const QString id = _book->id;
            co_await books->updateGoalBookTitle(id, title);
        }
    };
    co_await runSave(write);
}

QCoro::Task<std::optional<EditorFields::Values>> GoalAddEditPage::storedValues() {
    const std::optional<GoalBookModel> stored = co_await _books->findGoalBook(_book->id);
    if (!stored)
        co_return std::nullopt;
    co_return EditorFields::Values{{QStringLiteral("title"), stored->title}};
}

bool GoalAddEditPage::hasUnsavedChanges() const {
    if (_loading || _notFound || !_titleCtrl)
        return false;
    // Goals are stored as soon as they are added; what can be lost is the typed title, a goal
    // being typed and an inline edit.
    if (fields().changed())
        return true;
    if (!_pendingGoals.isEmpty() || (_addRowShown && !_addGoalCtrl->text().trimmed().isEmpty()))
        return true;
    if (_editingGoal) {
        if (EditorGoalTile* tile = tileFor(*_editingGoal); tile && tile->editField())
            return tile->editField()->text().trimmed() != tile->description().trimmed();
    }
    return false;
}

EditorPage::DraftPlace GoalAddEditPage::draftPlace() const {
    return draftPlaceOf(RouteId::GoalAdd, RouteId::GoalEdit, _workspaceId, _goalBookId);
}

EditorFields::Values GoalAddEditPage::draftValues() const {
    EditorFields::Values values = EditorPage::draftValues();
    if (_addRowShown && _addGoalCtrl)
        values.insert(QStringLiteral("newGoal"), _addGoalCtrl->text());
    if (_editingGoal) {
        if (EditorGoalTile* tile = tileFor(*_editingGoal); tile && tile->editField()) {
            values.insert(QStringLiteral("editedGoal"), *_editingGoal);
            values.insert(QStringLiteral("editedText"), tile->editField()->text());
        }
    }
    return values;
}

void GoalAddEditPage::showDraft(const EditorFields::Values& draft) {
    EditorPage::showDraft(draft);
    const QString newGoal = draft.value(QStringLiteral("newGoal"));
    if (!newGoal.isEmpty() && _addGoalCtrl) {
        if (!_addRowShown)
            _showAddGoalRow();
        _addGoalCtrl->setText(newGoal);
    }
    const QString edited = draft.value(QStringLiteral("editedGoal"));
    if (!edited.isEmpty() && tileFor(edited)) {
        _enterEditMode(edited);
        if (EditorGoalTile* tile = tileFor(edited); tile && tile->editField())
            tile->editField()->setText(draft.value(QStringLiteral("editedText")));
    }
}
