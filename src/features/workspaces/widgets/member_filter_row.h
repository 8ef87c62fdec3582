#pragma once

#include <QHash>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QPushButton;
class Registry;

// The members of the open workspace as filter chips under the tab strip: "All" and one chip per
// member. Choosing a chip sets the shared member filter, which the feature lists follow. A
// filter whose user is not a member of this workspace is cleared, so that no list stays
// narrowed to someone who is not there. The chips are kept by member and show a choice in place,
// so the chip chosen by keys keeps the focus and its place in the Tab order.
class MemberFilterRow final : public QWidget {
    Q_OBJECT

public:
    MemberFilterRow(Registry& registry, const QString& workspaceId, QWidget* parent = nullptr);

    QList<QPushButton*> chips() const;
    bool isShowingProgress() const;

private:
    void rebuild();
    // The chip that chooses `userId` (no one: "All"), made once.
    QPushButton* chipFor(const std::optional<QString>& userId);
    // What choosing the chip of `userId` sets: that member, or "All" again for the member chosen.
    void choose(const std::optional<QString>& userId);

    Registry& _registry;
    QString _workspaceId;
    QWidget* _progress;
    QWidget* _strip;
    QHBoxLayout* _chips;
    QPushButton* _all;
    QHash<QString, QPushButton*> _memberChips;
};
