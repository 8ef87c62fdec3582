#pragma once

#include "features/newsletters/models/newsletter_model.h"

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>

class NewslettersHolder;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class Registry;

class NewsletterListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1, ReadRole };
    using QAbstractListModel::QAbstractListModel;
    void setNewsletters(const QList<NewsletterModel>& list);
    const QList<NewsletterModel>& newsletters() const { return m_list; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<NewsletterModel> m_list;
};

// One newsletter of the list: unread ones tinted, with a bold title and a blue dot; read ones
// outlined in grey. The preview and the date under the title, a chevron at the end. Every text
// is drawn as plain text.
class NewsletterTile final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setColors(const QColor& tint, const QColor& text);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QColor m_tint = QColor(0x5B, 0x4E, 0xE8);
    QColor m_text = Qt::black;
};

// The screen of "/newsletters" (`NewsletterListScreen`).
class NewsletterListScreen final : public QWidget {
    Q_OBJECT

public:
    explicit NewsletterListScreen(Registry& registry, QWidget* parent = nullptr);

    QListView* list() const { return m_list; }
    NewsletterListModel* model() const { return m_model; }
    QWidget* shownState() const;
    QWidget* errorState() const { return m_errorPage; }
    QLabel* emptyLabel() const { return m_empty; }
    QPushButton* retryButton() const { return m_retry; }
    // Where opening a newsletter goes; by default the newsletter's route on top of the list.
    void setOpener(std::function<void(const QString& id)> open) { m_open = std::move(open); }
    static QString routeOf(const QString& newsletterId);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void applyColors();
    void retranslate();
    void open(const QModelIndex& index);

    Registry& m_registry;
    QPointer<NewslettersHolder> m_holder;
    QLabel* m_title;
    QStackedWidget* m_stack;
    QWidget* m_loading;
    // Set while the error view is built, so it comes before it.
    QPushButton* m_retry;
    QWidget* m_errorPage;
    QLabel* m_empty;
    QListView* m_list;
    NewsletterListModel* m_model;
    NewsletterTile* m_tile;
    std::function<void(const QString&)> m_open;
};
