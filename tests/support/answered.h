#pragma once

#include <qcorotask.h>

// A question answered at once, as a test answers it in the user's place.
template <typename T> QCoro::Task<T> answered(T answer) {
    co_return answer;
}
