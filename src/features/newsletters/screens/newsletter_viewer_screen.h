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
    const QImage& image() const { return m_image; }
    QSize sizeHint() const override { return QSize(400, 200); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

// The screen of "/newsletter/:newsletterId" (`NewsletterViewerScreen`): the cover, the title,
// the date and the HTML body, shown only through the safe HTML view.
class NewsletterViewerScreen final : public QWidget {
    Q_OBJECT

public:
    NewsletterViewerScreen(Registry& registry, QString newsletterId, QWidget* parent = nullptr);

    QWidget* shownState() const;
    QWidget* errorState() const { return m_errorPage; }
    QWidget* contentState() const;
    QPushButton* retryButton() const { return m_retry; }
    PlainTextLabel* titleLabel() const { return m_title; }
    QLabel* dateLabel() const { return m_date; }
    SafeHtmlView* body() const { return m_body; }
    CoverView* cover() const { return m_cover; }

    // The style sheet given to the body for a text colour.
    static QString styleSheetFor(const QColor& text);
    // "rgba(r, g, b, a)" with the alpha as a fraction with two decimals.
    static QString cssColor(const QColor& color);

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    void applyColors();
    void loadCover(const QString& address);
    void loadPictures();
    void fitBody();

    Registry& m_registry;
    QString m_newsletterId;
    QPointer<NewsletterHolder> m_holder;
    QPointer<CoverImageLoader> m_covers;
    QLabel* m_heading;
    QStackedWidget* m_stack;
    QWidget* m_loading;
    // Set while the error view is built, so it comes before it.
    QPushButton* m_retry;
    QWidget* m_errorPage;
    QScrollArea* m_scroll;
    CoverView* m_cover;
    PlainTextLabel* m_title;
    QLabel* m_date;
    QWidget* m_bodyFrame;
    SafeHtmlView* m_body;
    QString m_shownCover;
    QString m_shownHtml;
    QString m_shownCss;
    // The pictures inside the text fetched so far, by address, for a body shown again.
    QHash<QUrl, QImage> m_pictures;
    static constexpr int kMaxPictureWidth = 720;
};
