#pragma once

#include "core/providers/state_holder.h"
#include "shared/widgets/toggle_switch.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class Registry;

using BoolNotifier = StateHolder<bool>;
using TokenNotifier = StateHolder<std::optional<QString>>;

// The sharing sheet of the note editor: the public switch, the community switch and the public
// link with its copy button. It shows and changes the page's sharing values; the page's next
// save writes them.
class SharingBottomSheet final : public QDialog {
    Q_OBJECT

public:
    using LinkBuilder = std::function<QString(const QString& kind, const QString& token)>;

    SharingBottomSheet(Registry& registry, BoolNotifier* isPublic, BoolNotifier* communityVisible,
                       TokenNotifier* publicToken, bool isSaving, std::function<void(bool)> onPublicChanged,
                       std::function<void(bool)> onCommunityVisibleChanged, LinkBuilder getPublicLink,
                       QWidget* parent = nullptr);

    QCheckBox* publicSwitch() const { return _public; }
    QCheckBox* communitySwitch() const { return _community; }
    QWidget* linkBox() const { return _linkBox; }
    QLabel* linkLabel() const { return _link; }
    QToolButton* copyButton() const { return _copy; }
    QPushButton* closeButton() const { return _close; }
    void copyLink();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeAtBottom();
    void refresh();
    // The whole link when it fits, else cut in the middle so both ends stay readable.
    void fitLink();

    Registry& _registry;
    QPointer<BoolNotifier> _isPublic;
    QPointer<BoolNotifier> _communityVisible;
    QPointer<TokenNotifier> _token;
    LinkBuilder _getPublicLink;
    ToggleSwitch* _public;
    QWidget* _communityRow;
    ToggleSwitch* _community;
    QWidget* _linkBox;
    QLabel* _link;
    QToolButton* _copy;
    QPushButton* _close;
};
