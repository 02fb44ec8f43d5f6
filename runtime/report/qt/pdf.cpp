#include "runtime/report/pdf.h"

#include "runtime/report/qt/render.h"

#include <QGuiApplication>

#include <memory>

namespace rt::report {

std::string savePdf(const Document& doc, const std::string& path, const std::string& title) {
  // Painting needs an application object; a job without one gets a plain
  // GUI one on the offscreen platform for the call. Its arguments outlive
  // it, as Qt asks, and are made afresh each time, since Qt takes the
  // platform options out of them.
  char name[] = "rt", platform[] = "-platform", offscreen[] = "offscreen";
  char* argv[] = {name, platform, offscreen, nullptr};
  int argc = 3;
  std::unique_ptr<QGuiApplication> app;
  if (!QCoreApplication::instance()) app = std::make_unique<QGuiApplication>(argc, argv);
  QString error;
  if (writePdf(doc, QString::fromStdString(path), &error, QString::fromStdString(title))) return {};
  return error.toStdString();
}

}  // namespace rt::report
