// What the desktop backend's tests share: a QApplication for the test
// program's suites, and waiting on the backend's event loop until what a
// test looks for has happened.
#pragma once

#include "runtime/ui/qt/qt_backend.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace rt::ui::qt::testing {

// A fixture whose suite runs with a QApplication of its own.
class WithApplication : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "desktop_test";
    static char* argv[] = {name};
    app_ = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }

 private:
  inline static QApplication* app_ = nullptr;
};

// Runs the backend's loop until `cond` holds or `ms` have passed; what
// `cond` says at the end.
inline bool runUntil(QtBackend& backend, const std::function<bool()>& cond, int ms = 5000) {
  bool late = false;
  QTimer t;
  t.setSingleShot(true);
  QObject::connect(&t, &QTimer::timeout, [&] { late = true; });
  t.start(ms);
  backend.runLoop([&] { return late || cond(); });
  return cond();
}

}  // namespace rt::ui::qt::testing
