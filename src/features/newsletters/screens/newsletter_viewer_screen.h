#pragma once

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class NewsletterHolder;
class CoverImageLoader;
class PlainTextLabel;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class Registry;
class SafeHtmlView;

// A picture shown full width at a fixed height, cropped to cover its box.
class CoverView final : public QWidget {
    Q_OBJECT

public:
    explicit CoverView(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    const QImage& image() const { return _image; }
    QSize sizeHint() const override { return QSize(400, 200); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage _image;
};

// The screen of "/newsletter/:newsletterId" (`NewsletterViewerScreen`): the cover, the title,
// the date and the HTML body, shown only through the safe HTML view.
class NewsletterViewerScreen final : public QWidget {
    Q_OBJECT

public:
    NewsletterViewerScreen(Registry& registry, QString newsletterId, QWidget* parent = nullptr);

    QWidget* shownState() const;
    QWidget* errorState() const { return _errorPage; }
    QWidget* contentState() const;
    QPushButton* retryButton() const { return _retry; }
    PlainTextLabel* titleLabel() const { return _title; }
    QLabel* dateLabel() const { return _date; }
    SafeHtmlView* body() const { return _body; }
    CoverView* cover() const { return _cover; }

    // The style sheet given to the body for a text colour, on the page's `ground`.
    static QString styleSheetFor(const QColor& text, const QColor& ground);

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    void applyColors();
    void loadCover(const QString& address);
    void loadPictures();
    void fitBody();

    Registry& _registry;
    QString _newsletterId;
    QPointer<NewsletterHolder> _holder;
    QPointer<CoverImageLoader> _covers;
    QLabel* _heading;
    QStackedWidget* _stack;
    QWidget* _loading;
    // Set while the error view is built, so it comes before it.
    QPushButton* _retry;
    QWidget* _errorPage;
    QScrollArea* _scroll;
    CoverView* _cover;
    PlainTextLabel* _title;
    QLabel* _date;
    QWidget* _bodyFrame;
    SafeHtmlView* _body;
    QString _shownCover;
    QString _shownHtml;
    QString _shownCss;
    // The pictures inside the text fetched so far, by address, for a body shown again.
    QHash<QUrl, QImage> _pictures;
    static constexpr int kMaxPictureWidth = 720;
};
