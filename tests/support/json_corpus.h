#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <optional>

// JSON texts on which a reader of its own and the one rule of this application's JSON readers
// (JsonStream: what the whole-document parse QJsonDocument takes, where it is JSON as RFC 8259
// writes it) might part ways: hostile texts by name, and mutations of a valid text.
namespace JsonCorpus {
// The text as the one rule reads it: the whole-document parse's reading, or nothing where that
// parse or RFC 8259 refuses it.
std::optional<QJsonDocument> underTheRule(const QByteArray& text);

// A backup file with a little of everything a real one holds.
inline const QByteArray kBackup =
    R"({"version":"1.0","exportedAt":"2024-06-01T00:00:01Z","workspaces":[{"id":"w1","name":"Caf\u00e9",)"
    R"("notes":[{"id":"n1","title":"Ünïcödé ✓ 😀","content":"a\nb","tags":[],"x":{"y":[1,2.5e-3,null]}}],)"
    R"("goalBooks":[{"id":"g","goals":[{"id":"g1","completed":true}]}],"alarms":[],"pages":[]}],)"
    R"("customThemes":[{"id":"t","colors":{"a":"#FFF"}}],"stopwatchRuns":[],"settings":{"k":-0}})";

// A pull answer with a little of everything a real one holds.
inline const QByteArray kPullAnswer =
    R"({"records":{"workspaces":[{"server_id":"w1","id":"w1","name":"Caf\u00e9 \"plans\"",)"
    R"("icon":"i","color":"#5B4EE8","is_pinned":true,"created_at":"2024-05-10T08:30:00Z"}],)"
    R"("notes":[{"server_id":"n1","workspace":"w1","title":"Ünïcödé ✓ 😀","note":"<p>a\nb\t\\</p>",)"
    R"("user_id":3,"size":-12.5e-3,"tags":[],"meta":{"x":null,"y":[1,2,{"z":false}]}}],)"
    R"("unknown_kind":[{"a":[0.5,1E+2,-0]}]},"extra":{"deep":[[[["x"]]]]},)"
    R"("server_time":"2024-06-01T00:00:01.000Z"})";

QList<QPair<const char*, QByteArray>> hostileTexts();
// `count` mutations of `seed` (bytes replaced, inserted, dropped or repeated), the same ones on
// every run.
QList<QByteArray> mutations(const QByteArray& seed, int count);
} // namespace JsonCorpus
