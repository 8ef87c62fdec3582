#pragma once

#include <QString>

// Inside a catch block: the message of the exception being handled, what() of a standard
// exception, "unknown exception" for anything else. Lets a catch-all handler log what it caught.
QString currentExceptionText();
