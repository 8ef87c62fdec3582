#pragma once

#include <QWidget>

class PublicContentNotifier;
class QLabel;
class QStackedLayout;
class QToolButton;
class Registry;
class SafeHtmlView;

// What the public note and page viewers share: a title bar with a back arrow and a share
// button, and a body that shows the loader's state. HTML goes only through SafeHtmlView.
class PublicContentViewer : public QWidget {
    Q_OBJECT

public:
    enum class Shown { Loading, Error, Content, Empty };

    Shown shown() const { return m_shown; }
    QString titleText() const;
    QString errorHeading() const;
    QString errorText() const;
    QLabel* emptyLabel() const { return m_empty; }
    QToolButton* shareButton() const { return m_share; }
    SafeHtmlView* view() const { return m_view; }
    QWidget* paperCard() const { return m_paper; }
    PublicContentNotifier* holder() const { return m_holder; }
    const QString& token() const { return m_token; }

    void share();

protected:
    PublicContentViewer(Registry& registry, QString token, bool isPage, QWidget* parent);
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    Registry& m_registry;
    QString m_token;
    bool m_isPage;
    PublicContentNotifier* m_holder;
    bool m_started = false;
    Shown m_shown = Shown::Loading;
    QString m_rendered;

    QWidget* m_header;
    QLabel* m_title;
    QToolButton* m_share;
    QStackedLayout* m_stack;
    QWidget* m_loadingView;
    QWidget* m_errorView;
    QLabel* m_errorIcon;
    QLabel* m_errorHeading;
    QLabel* m_errorText;
    QWidget* m_contentView;
    QWidget* m_paper;
    SafeHtmlView* m_view;
    QLabel* m_empty;
};
