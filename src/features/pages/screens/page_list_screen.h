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
    using ConfirmDelete = std::function<bool(QWidget* parent, const QString& title)>;

    PageListScreen(Registry& registry, QString workspaceId, QWidget* parent = nullptr);
    ~PageListScreen() override;

    void setNavigate(Navigate navigate) { m_navigate = std::move(navigate); }
    void setDeleteConfirmation(ConfirmDelete confirm) { m_confirmDelete = std::move(confirm); }

    QCoro::Task<> _loadPages();
    QCoro::Task<> _togglePublic(QString pageId);
    QCoro::Task<> _deletePage(PageModel page);
    void openAdd();

    bool isLoading() const { return _isLoading; }
    // 0 progress, 1 empty state, 2 list.
    int shownState() const;
    QList<PageCard*> visibleCards() const;
    PageCard* cardFor(const QString& id) const { return m_grid->cardAs<PageCard>(id); }
    QPushButton* addButton() const { return m_add; }
    QPushButton* createFirstButton() const { return m_createFirst; }
    QScrollArea* scrollArea() const { return m_grid; }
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
    static bool askDelete(QWidget* parent, const QString& title);

    Registry& m_registry;
    PagesNotifier* m_pages;
    QString m_workspaceId;
    bool _isLoading = true;
    bool m_started = false;
    QList<PageModel> m_list;
    QSet<QString> m_revealed;
    Navigate m_navigate;
    ConfirmDelete m_confirmDelete;

    QStackedLayout* m_stack;
    QLabel* m_emptyText;
    QPushButton* m_createFirst;
    LazyCardGrid* m_grid;
    QPushButton* m_add;
    QPushButton* m_refresh;
};
