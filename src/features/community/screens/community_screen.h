/*
 * Declares a widget that mirrors the community notifier's state in its chips, its stacked views
 * and its cards. It keeps the posts last drawn beside their cards, so that a rebuild can tell an
 * appended page from a changed feed.
 */
#pragma once

#include "features/community/widgets/community_post_card.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class CommunityNotifier;
class LoadFailureView;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class Registry;

// The community feed: public notes and pages of all users as an endless list under three
// filter chips. A post with a public link opens in its read-only viewer.
class CommunityScreen final : public QWidget {
    Q_OBJECT

public:
    using Navigate = std::function<void(const QString& location)>;

    explicit CommunityScreen(Registry& registry, QWidget* parent = nullptr);
    ~CommunityScreen() override;

    // Replaces the default navigation; an empty function turns opening off.
    void setNavigate(Navigate navigate) { _navigate = std::move(navigate); }

    enum class Shown { Loading, Error, Empty, List };
    Shown shown() const { return _shown; }
    QList<CommunityPostCard*> cards() const { return _cards; }
    QPushButton* filterChip(const QString& filter) const;
    QPushButton* retryButton() const { return _retry; }
    QToolButton* refreshButton() const { return _refresh; }
    QLabel* errorText() const;
    QScrollArea* scrollArea() const { return _scroll; }
    bool showsMoreIndicator() const;

    void openPost(const CommunityPost& post);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void onScrolled();
    void applyColors();

    Registry& _registry;
    // Comes from the registry; the screen does not delete it.
    CommunityNotifier* _feed;
    Navigate _navigate;
    Shown _shown = Shown::Loading;
    // Limits the opening load to the first show event.
    bool _started = false;
    // The posts that _cards stands for, index for index. applyColors() empties this list alone to
    // force new cards.
    QList<CommunityPost> _shownPosts;
    QList<CommunityPostCard*> _cards;
    // Filled by applyColors(); each card copies it when made.
    CommunityPostCard::Colors _colors;

    QLabel* _title;
    QToolButton* _refresh;
    QList<QPushButton*> _chips;
    QStackedLayout* _stack;
    QWidget* _loadingView;
    QPushButton* _retry;
    LoadFailureView* _errorView;
    QWidget* _emptyView;
    QLabel* _emptyIcon;
    QLabel* _emptyTitle;
    QLabel* _emptyHint;
    QScrollArea* _scroll;
    QWidget* _listBody;
    QVBoxLayout* _list;
    QProgressBar* _more;
};
