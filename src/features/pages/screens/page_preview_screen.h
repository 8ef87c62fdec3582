#pragma once

#include "features/pages/models/page_model.h"

#include <QColor>
#include <QWidget>
#include <optional>
#include <qcorotask.h>

class QLabel;
class QStackedLayout;
class QToolButton;
class Registry;
class SafeHtmlView;

// One page of a workspace shown as HTML, its placeholders filled with live values; the page's
// own style block may set the background. Links open in the browser (web and mail addresses
// only). A public page offers a share action.
class PagePreviewScreen final : public QWidget {
    Q_OBJECT

public:
    // With a non-empty html, that text is shown instead of a stored page.
    PagePreviewScreen(Registry& registry, QString workspaceId, std::optional<QString> pageId,
                      std::optional<QString> html = std::nullopt, QWidget* parent = nullptr);
    ~PagePreviewScreen() override;

    enum class Shown { Loading, NotFound, WorkspaceNotFound, Empty, Content };
    Shown shown() const { return _shown; }
    QString filledHtml() const { return _filled; }
    std::optional<QColor> backgroundColor() const { return _backgroundColor; }
    SafeHtmlView* view() const { return _view; }
    QToolButton* shareButton() const { return _share; }
    QLabel* messageLabel() const { return _message; }

    void _sharePublicLink();

Q_SIGNALS:
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> _loadPage();
    QCoro::Task<> _countGoals();
    void rebuild();

    Registry& _registry;
    QString _workspaceId;
    std::optional<QString> _pageId;
    std::optional<QString> _html;
    std::optional<PageModel> _page;
    bool _isLoading = false;
    bool _notFound = false;
    std::optional<QColor> _backgroundColor;
    int _activeGoals = 0;
    Shown _shown = Shown::Loading;
    QString _filled;
    QString _rendered;
    bool _titleSet = false;

    QStackedLayout* _stack;
    QWidget* _loadingView;
    QWidget* _messageView;
    QLabel* _messageIcon;
    QLabel* _message;
    QWidget* _contentView;
    SafeHtmlView* _view;
    QWidget* _header;
    QLabel* _title;
    QToolButton* _share;
};
