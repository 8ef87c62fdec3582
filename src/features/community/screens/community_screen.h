#pragma once

#include "features/community/widgets/community_post_card.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class CommunityNotifier;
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

    void setNavigate(Navigate navigate) { m_navigate = std::move(navigate); }

    enum class Shown { Loading, Error, Empty, List };
    Shown shown() const { return m_shown; }
    QList<CommunityPostCard*> cards() const { return m_cards; }
    QPushButton* filterChip(const QString& filter) const;
    QPushButton* retryButton() const { return m_retry; }
    QToolButton* refreshButton() const { return m_refresh; }
    QLabel* errorText() const { return m_errorText; }
    QScrollArea* scrollArea() const { return m_scroll; }
    bool showsMoreIndicator() const;

    void openPost(const CommunityPost& post);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void onScrolled();
    void applyColors();

    Registry& m_registry;
    CommunityNotifier* m_feed;
    Navigate m_navigate;
    Shown m_shown = Shown::Loading;
    bool m_started = false;
    QList<CommunityPost> m_shownPosts;
    QList<CommunityPostCard*> m_cards;
    CommunityPostCard::Colors m_colors;

    QLabel* m_title;
    QToolButton* m_refresh;
    QList<QPushButton*> m_chips;
    QStackedLayout* m_stack;
    QWidget* m_loadingView;
    QWidget* m_errorView;
    QLabel* m_errorIcon;
    QLabel* m_errorHeading;
    QLabel* m_errorText;
    QPushButton* m_retry;
    QWidget* m_emptyView;
    QLabel* m_emptyIcon;
    QLabel* m_emptyTitle;
    QLabel* m_emptyHint;
    QScrollArea* m_scroll;
    QWidget* m_listBody;
    QVBoxLayout* m_list;
    QProgressBar* m_more;
};
