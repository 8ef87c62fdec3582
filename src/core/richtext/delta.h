#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One operation of a rich-text document: a text run or an embedded object, with the formatting
// it carries. Inline attributes sit on text runs; block attributes sit on the "\n" that ends the
// line they format.
struct DeltaOp {
    // The text of a run; unused for an embed.
    QString text;
    // The embedded object ({"image": "data:..."}, or any other kind); empty for a text run.
    QJsonObject embed;
    QJsonObject attributes;

    bool isEmbed() const { return !embed.isEmpty(); }

    static DeltaOp textRun(QString text, QJsonObject attributes = {});
    static DeltaOp embedded(QJsonObject embed, QJsonObject attributes = {});

    friend bool operator==(const DeltaOp&, const DeltaOp&) = default;
};

// A rich-text document in the Quill Delta form that notes are stored in: a list of insert
// operations. Attributes and embeds that this application never sets (from templates, imports
// or other devices) are carried through unchanged.
class Delta {
public:
    Delta() = default;
    explicit Delta(QList<DeltaOp> ops)
        : _ops(std::move(ops)) {}

    // Reads the stored JSON text: a list of objects, each with "insert" (a text or an object)
    // and optionally "attributes" (an object). Anything else, or text that is not JSON, gives
    // none and the reason in `error`.
    static std::optional<Delta> fromJson(const QString& json, QString* error = nullptr);
    static std::optional<Delta> fromJson(const QByteArray& json, QString* error = nullptr);

    // The compact stored form: keys "insert" then "attributes", no white space. Sizes are
    // written as real numbers (16.0); other whole numbers as integers.
    QString toJson() const;

    const QList<DeltaOp>& ops() const { return _ops; }
    bool isEmpty() const { return _ops.isEmpty(); }

    void insert(const QString& text, const QJsonObject& attributes = {});
    void insertEmbed(const QJsonObject& embed, const QJsonObject& attributes = {});

    // Adjacent text runs with equal attributes merged, empty runs dropped, and a final "\n"
    // added when the document does not end with one. An empty document stays empty.
    Delta normalized() const;

    // The document's text without formatting; embeds contribute nothing.
    QString plainText() const;
    // Pieces of the trimmed plain text between runs of white space; 0 for blank text.
    int wordCount() const;

    friend bool operator==(const Delta&, const Delta&) = default;

private:
    QList<DeltaOp> _ops;
};

// The JSON text of one attribute or embed value the way the stored form writes it.
QString deltaValueJson(const QString& key, const QJsonValue& value);
