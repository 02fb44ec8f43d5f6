// Start-up and shut-down of the invoice program around its frame (or a
// command-line job), in this order:
//
//   start-up   the runtime (the backend in place, the first runtime thread
//              running), the help page, the error manager, the file and
//              relation managers (States, Company, Products, InvHist, Detail,
//              Orders, Customers; missing files created), the settings file Invoice.ini in the
//              current directory, the Company file (created at the first
//              run, when UpdateCompany asks for the seller's details), its
//              record read into the COM buffer, the drag setting switched off
//   shut-down  the drag setting back on if it was on, the settings file
//              closed, the files closed, the error manager
//
//   rt::ui::run(inv::withServices(inv::Main), inv::kBrowseStack);
#pragma once

#include "runtime/ui/drag_setting.h"

#include <functional>
#include <string>

namespace inv {

// A command-line job (`forJob`) reads the company record when the file is
// there but neither creates the file nor asks for the seller's details.
class Services {
 public:
  explicit Services(bool forJob = false);
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;
  // False when start-up stopped: the configured store cannot be used.
  bool ready() const { return ready_; }

 private:
  bool ready_ = false;
  rt::ui::DragRule drag_;
};

// The command line's `--server URL`: where the files live, before the
// environment and Invoice.ini are asked (runtime/app/store_choice.h).
void setServerOption(std::string url);

// `main` between start-up and shut-down: the desktop's, and a job's. When
// the configured server cannot be reached, start-up says so and `main`
// does not run.
std::function<void()> withServices(std::function<void()> main);
std::function<void()> withJobServices(std::function<void()> main);

// Start-up steps 6 and 7: makes sure the Company file exists (running
// UpdateCompany with an insert request when it had to be created; not for
// a job), then reads its first record into COM (blank when there is none).
void loadCompany(bool createWhenMissing = true);

// The help page next to the program: <program directory>/invoice.html.
std::string helpPagePath();

}  // namespace inv
