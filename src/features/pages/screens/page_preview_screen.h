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
    Shown shown() const { return m_shown; }
    QString filledHtml() const { return m_filled; }
    std::optional<QColor> backgroundColor() const { return _backgroundColor; }
    SafeHtmlView* view() const { return m_view; }
    QToolButton* shareButton() const { return m_share; }
    QLabel* messageLabel() const { return m_message; }

    void _sharePublicLink();

Q_SIGNALS:
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> _loadPage();
    QCoro::Task<> _countGoals();
    void rebuild();

    Registry& m_registry;
    QString m_workspaceId;
    std::optional<QString> m_pageId;
    std::optional<QString> _html;
    std::optional<PageModel> _page;
    bool _isLoading = false;
    bool _notFound = false;
    std::optional<QColor> _backgroundColor;
    int m_activeGoals = 0;
    Shown m_shown = Shown::Loading;
    QString m_filled;
    QString m_rendered;
    bool m_titleSet = false;

    QStackedLayout* m_stack;
    QWidget* m_loadingView;
    QWidget* m_messageView;
    QLabel* m_messageIcon;
    QLabel* m_message;
    QWidget* m_contentView;
    SafeHtmlView* m_view;
    QWidget* m_header;
    QLabel* m_title;
    QToolButton* m_share;
};
