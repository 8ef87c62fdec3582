#pragma once

#include <QByteArray>
#include <QString>

// An HTML page printed to PDF: A4, 2 cm margins on every side, no page numbers. The page may
// load only inline data: images; every other address (files, UNC paths, the network) is left
// empty.
QByteArray htmlToPdf(const QString& html, const QString& title = QString());
