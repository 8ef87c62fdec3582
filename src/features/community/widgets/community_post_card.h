#pragma once

#include "features/community/models/community_post.h"

#include <QColor>
#include <QFrame>
#include <functional>

class QLabel;

// One post of the community feed: its kind and age, title, excerpt, author, views and likes.
// The whole card is one button.
class CommunityPostCard final : public QFrame {
    Q_OBJECT

public:
    struct Colors {
        QColor accent;
        QColor border;
        QColor text;
        QColor page; // what the card lies on (its own fill is a faint accent)
    };

    CommunityPostCard(const CommunityPost& post, std::function<void()> onTap, const Colors& colors,
                      QWidget* parent = nullptr);

    const CommunityPost& post() const { return _post; }
    QString badgeText() const;
    QString avatarText() const;
    QString dateText() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyStyle(bool focused);

    CommunityPost _post;
    std::function<void()> _onTap;
    Colors _colors;
};
