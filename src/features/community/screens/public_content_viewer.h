#pragma once

#include <QWidget>

class ElidedLabel;
class LoadFailureView;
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

    Shown shown() const { return _shown; }
    QString titleText() const;
    QString errorHeading() const;
    QString errorText() const;
    QLabel* emptyLabel() const { return _empty; }
    QToolButton* shareButton() const { return _share; }
    SafeHtmlView* view() const { return _view; }
    QWidget* paperCard() const { return _paper; }
    PublicContentNotifier* holder() const { return _holder; }
    const QString& token() const { return _token; }

    void share();

protected:
    PublicContentViewer(Registry& registry, QString token, bool isPage, QWidget* parent);
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    Registry& _registry;
    QString _token;
    bool _isPage;
    PublicContentNotifier* _holder;
    bool _started = false;
    Shown _shown = Shown::Loading;
    QString _rendered;

    QWidget* _header;
    ElidedLabel* _title;
    QToolButton* _share;
    QStackedLayout* _stack;
    QWidget* _loadingView;
    LoadFailureView* _errorView;
    QWidget* _contentView;
    QWidget* _paper;
    SafeHtmlView* _view;
    QLabel* _empty;
};
