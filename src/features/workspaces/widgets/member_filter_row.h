#pragma once

#include <QWidget>

class QHBoxLayout;
class QPushButton;
class Registry;

// The members of the open workspace as filter chips under the tab strip: "All" and one chip per
// member. Choosing a chip sets the shared member filter, which the feature lists follow. A
// filter whose user is not a member of this workspace is cleared, so that no list stays
// narrowed to someone who is not there.
class MemberFilterRow final : public QWidget {
    Q_OBJECT

public:
    MemberFilterRow(Registry& registry, const QString& workspaceId, QWidget* parent = nullptr);

    QList<QPushButton*> chips() const;
    bool isShowingProgress() const;

private:
    void rebuild();

    Registry& _registry;
    QString _workspaceId;
    QWidget* _progress;
    QWidget* _strip;
    QHBoxLayout* _chips;
};
