// Turns the outcome of synchronous work into a finished QFuture, so that an
// asynchronous interface reports every failure through its future and never
// by throwing at the caller.
#pragma once

#include <QFuture>
#include <QPromise>
#include <exception>
#include <type_traits>
#include <utility>

namespace nemora {

template <typename T, typename Work>
QFuture<T> settledFuture(Work&& work) {
  QPromise<T> promise;
  QFuture<T> future = promise.future();
  promise.start();
  try {
    if constexpr (std::is_void_v<T>) {
      std::forward<Work>(work)();
    } else {
      promise.addResult(std::forward<Work>(work)());
    }
  } catch (...) {
    promise.setException(std::current_exception());
  }
  promise.finish();
  return future;
}

template <typename T>
QFuture<T> failedFuture(std::exception_ptr error) {
  return settledFuture<T>([&]() -> T { std::rethrow_exception(error); });
}

}  // namespace nemora
