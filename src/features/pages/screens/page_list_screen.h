#pragma once

#include "features/pages/models/page_model.h"
#include "features/pages/widgets/page_card.h"
#include "shared/widgets/lazy_card_grid.h"

#include <QSet>
#include <QWidget>
#include <functional>
#include <qcorotask.h>

class PagesNotifier;
class QLabel;
class QPushButton;
class QStackedLayout;
class Registry;

// The pages tab of a workspace: its pages as cards that fade in one after another, an add
// button and an empty state. A card opens the preview; its menu edits, publishes or
// unpublishes and deletes the page. Only the cards in view exist, so long lists stay quick.
class PageListScreen final : public QWidget {
    Q_OBJECT

public:
    using Navigate = std::function<void(const QString& location)>;
    using ConfirmDelete = std::function<QCoro::Task<bool>(QWidget* parent, const QString& title)>;

    PageListScreen(Registry& registry, QString workspaceId, QWidget* parent = nullptr);
    ~PageListScreen() override;

    void setNavigate(Navigate navigate) { _navigate = std::move(navigate); }
    void setDeleteConfirmation(ConfirmDelete confirm) { _confirmDelete = std::move(confirm); }

    QCoro::Task<> _loadPages();
    QCoro::Task<> _togglePublic(QString pageId);
    QCoro::Task<> _deletePage(PageModel page);
    void openAdd();

    bool isLoading() const { return _isLoading; }
    // 0 progress, 1 empty state, 2 list.
    int shownState() const;
    QList<PageCard*> visibleCards() const;
    PageCard* cardFor(const QString& id) const { return _grid->cardAs<PageCard>(id); }
    QPushButton* addButton() const { return _add; }
    QPushButton* createFirstButton() const { return _createFirst; }
    QScrollArea* scrollArea() const { return _grid; }
    // The entry animation's length for a card at that position.
    static int revealDurationMs(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    QWidget* makeCard(int index, QWidget* canvas);
    void placeAddButton();
    void retranslate();
    void navigate(const QString& location);
    PageCard::Colors cardColors() const;
    static QCoro::Task<bool> askDelete(QWidget* parent, const QString& title);

    Registry& _registry;
    PagesNotifier* _pages;
    QString _workspaceId;
    bool _isLoading = true;
    bool _started = false;
    QList<PageModel> _list;
    QSet<QString> _revealed;
    Navigate _navigate;
    ConfirmDelete _confirmDelete;

    QStackedLayout* _stack;
    QLabel* _emptyText;
    QPushButton* _createFirst;
    LazyCardGrid* _grid;
    QPushButton* _add;
    QPushButton* _refresh;
};
