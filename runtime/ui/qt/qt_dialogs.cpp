// Message boxes and the common dialogs. None of them runs a nested event
// loop: each is shown and answers through its callback when closed.
#include "runtime/ui/qt/file_filter.h"
#include "runtime/ui/qt/qt_backend.h"
#include "runtime/ui/qt/qt_font.h"
#include "runtime/ui/qt/window_parts.h"
#include "runtime/ui/scheduler.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <memory>

namespace rt::ui::qt {
namespace {

QMessageBox::Icon boxIcon(Icon i) {
  switch (i) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Hand: return QMessageBox::Critical;
    default: return QMessageBox::NoIcon;
  }
}

// The table's order matters: messageBox takes the first entry offered as its fallback default.
struct ButtonPair {
  Button ours;
  QMessageBox::StandardButton qt;
};
constexpr ButtonPair kButtons[] = {
    {Ok, QMessageBox::Ok},         {Yes, QMessageBox::Yes},       {No, QMessageBox::No},
    {Abort, QMessageBox::Abort},   {Retry, QMessageBox::Retry},   {Ignore, QMessageBox::Ignore},
    {Cancel, QMessageBox::Cancel}, {Help, QMessageBox::Help},
};

}  // namespace

// A dialog is modal to the thread that asks: its window takes no input
// until the answer. Returns the answer wrapped to give the window back.
template <class T>
std::function<void(T)> QtBackend::modalToCaller(std::function<void(T)> answer) {
  Win* caller = win(detail::topWindow(thisThread()));
  if (!caller) return answer;
  // Keep the id, not the pointer: the window may be gone by the time the user answers, and the
  // lookup in the wrapper then finds nothing to unblock.
  const WindowId id = caller->id;
  block(*caller, true);
  return [this, id, answer = std::move(answer)](T v) {
    // Unblock before calling answer, so code that runs from the answer finds its window taking
    // input again.
    if (Win* w = win(id)) block(*w, false);
    answer(std::move(v));
  };
}

// Dialogs stay over the frame (or the active window when there is none).
static QWidget* dialogParent(const QtBackend& b) {
  if (QMainWindow* f = b.frameWindow(); f && f->isVisible()) return f;
  return QApplication::activeWindow();
}

void QtBackend::messageBox(const MessageRequest& r, std::function<void(Button)> answer) {
  // The caller's window is blocked from here on, so each path that closes the box has to reach
  // this wrapped answer.
  answer = modalToCaller(std::move(answer));
  auto* mb = new QMessageBox(dialogParent(*this));
  // Qt's own modality stays off because modalToCaller has already blocked the one window that must
  // wait; application modality would freeze the windows of other threads too.
  mb->setWindowModality(Qt::NonModal);
  mb->setIcon(boxIcon(r.icon));
  mb->setWindowTitle(QString::fromStdString(r.caption));
  mb->setTextFormat(Qt::PlainText);
  QStringList lines;
  for (const auto& l : r.lines()) lines << QString::fromStdString(l);
  mb->setText(lines.join(QChar('\n')));
  // A request with no button bits still gets Ok, so the box can be answered.
  unsigned offered = r.buttons ? r.buttons : unsigned(Ok);
  // Shared because the finished handler reads the map long after this function has returned.
  auto byButton = std::make_shared<std::map<QAbstractButton*, Button>>();
  Button first = NoButton;
  for (const auto& p : kButtons) {
    if (!(offered & p.ours)) continue;
    (*byButton)[mb->addButton(p.qt)] = p.ours;
    if (first == NoButton) first = p.ours;
  }
  // A default that is not among the offered buttons is ignored. With Yes and No offered and Cancel
  // as default, def becomes Yes. With Retry and Cancel offered and no default, def is Retry while
  // onClose is Cancel.
  Button def = (r.defaultButton != NoButton && (offered & r.defaultButton)) ? r.defaultButton : first;
  // Closing the box without a button: Cancel when offered, else the default.
  Button onClose = (offered & Cancel) ? Cancel : def;
  for (const auto& [qb, ours] : *byButton) {
    if (ours == def) mb->setDefaultButton(static_cast<QPushButton*>(qb));
    if (ours == onClose) mb->setEscapeButton(qb);
  }
  // The int passed by finished is ignored; the clicked button is looked up in the map instead, and
  // a button not found there, or none, counts as onClose.
  connect(mb, &QMessageBox::finished, this, [this, mb, byButton, onClose, answer = std::move(answer)](int) {
    auto it = byButton->find(mb->clickedButton());
    Button b = it == byButton->end() ? onClose : it->second;
    // The box is still emitting its signal here, so it is deleted later from the event loop rather
    // than at once.
    mb->deleteLater();
    answer(b);
    checkDone();
  });
  mb->show();
  mb->raise();
  mb->activateWindow();
}

void QtBackend::fileDialog(const FileRequest& r, std::function<void(std::optional<std::string>)> answer) {
  answer = modalToCaller(std::move(answer));
  auto* fd = new QFileDialog(dialogParent(*this), QString::fromStdString(r.title));
  fd->setWindowModality(Qt::NonModal);
  fd->setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  fd->setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  QStringList filters = nameFilters(r.patterns);
  if (!filters.isEmpty()) fd->setNameFilters(filters);
  // For startIn "/data/out.txt" the dialog opens in /data with out.txt filled in. If /data does
  // not exist, only the name is proposed and the directory stays at the dialog's default. An
  // existing directory is opened with no name selected.
  if (!r.startIn.empty()) {
    QFileInfo fi(QString::fromStdString(r.startIn));
    if (fi.isDir()) {
      fd->setDirectory(fi.absoluteFilePath());
    } else {
      if (fi.absoluteDir().exists()) fd->setDirectory(fi.absolutePath());
      fd->selectFile(fi.fileName());
    }
  }
  connect(fd, &QFileDialog::finished, this, [this, fd, answer = std::move(answer)](int result) {
    std::optional<std::string> chosen;
    QStringList files = fd->selectedFiles();
    // The result is tested as well because selectedFiles can be non-empty after a cancel; a cancel
    // answers with an empty optional.
    if (result == QDialog::Accepted && !files.isEmpty()) chosen = files.first().toStdString();
    fd->deleteLater();
    answer(chosen);
    checkDone();
  });
  fd->show();
}

void QtBackend::fontDialog(const FontRequest& r, std::function<void(std::optional<Font>)> answer) {
  answer = modalToCaller(std::move(answer));
  auto* fd = new QFontDialog(toQFont(r.font, QApplication::font()), dialogParent(*this));
  fd->setWindowModality(Qt::NonModal);
  if (!r.title.empty()) fd->setWindowTitle(QString::fromStdString(r.title));
  // QFont carries no colour, so the requested one is held aside and put back into the chosen font.
  const Colour colour = r.font.colour;
  connect(fd, &QFontDialog::finished, this, [this, fd, colour, answer = std::move(answer)](int result) {
    std::optional<Font> chosen;
    if (result == QDialog::Accepted) chosen = fromQFont(fd->currentFont(), colour);
    fd->deleteLater();
    answer(chosen);
    checkDone();
  });
  fd->show();
}

void QtBackend::printerSetup(std::function<void(bool)> answer) {
  answer = modalToCaller(std::move(answer));
  // The dialog stores accepted settings in the printer it is given, so the answer only needs to
  // say whether the user accepted.
  auto* pd = new QPrintDialog(&printer(), dialogParent(*this));
  pd->setWindowModality(Qt::NonModal);
  pd->setWindowTitle(QStringLiteral("Print Setup"));
  connect(pd, &QPrintDialog::finished, this, [this, pd, answer = std::move(answer)](int result) {
    pd->deleteLater();
    answer(result == QDialog::Accepted);
    checkDone();
  });
  pd->show();
}

void QtBackend::popupMenu(const std::vector<std::string>& items, std::function<void(int)> answer) {
  answer = modalToCaller(std::move(answer));
  auto* m = new QMenu;
  // Both a triggered item and the hiding menu reply; this shared flag lets the first through and
  // drops the other.
  auto done = std::make_shared<bool>(false);
  auto reply = std::make_shared<std::function<void(int)>>([this, done, answer = std::move(answer)](int i) {
    if (*done) return;
    *done = true;
    answer(i);
    checkDone();
  });
  int n = 0;
  for (const auto& item : items) {
    if (item == "-") {
      m->addSeparator();
      continue;
    }
    // Items count from 1 and separators take no number: "Open", "-", "Close" answer 1 and 2. That
    // leaves 0 for a menu dismissed without a choice.
    const int index = ++n;
    QAction* a = m->addAction(QString::fromStdString(item));
    connect(a, &QAction::triggered, this, [reply, index] { (*reply)(index); });
  }
  // The menu hides before its action triggers: decide after both.
  connect(m, &QMenu::aboutToHide, this, [this, m, reply] {
    // Queued so that the chosen item's reply comes first; called directly, the 0 would win and the
    // choice would be lost.
    QMetaObject::invokeMethod(this, [m, reply] {
      (*reply)(0);
      m->deleteLater();
    }, Qt::QueuedConnection);
  });
  m->popup(QCursor::pos());
}

}  // namespace rt::ui::qt
