// Relation manager: a file with its related files and the referential
// actions between them.
//
// One RelationManager per file manager, declared at start-up after the file
// managers:
//
//   rt::RelationManager& customersRel() { static rt::RelationManager r(customers()); return r; }
//   ...
//   customersRel().addRelation(ordersRel(), rt::RefAction::Restrict, "ORD:KeyCustOrderNumber",
//                              {{"CUS:CustNumber", "ORD:CustNumber"}});
//   customersRel().addLookup(statesRel());
//
// A window opens the relation manager of its main file; that opens the
// file and, once each, every partner's file and theirs in turn, so joined
// reads (a line with its product) find their files open:
//
//   customersRel().open(); ... customersRel().close();
//
// Deleting through the relation manager applies the referential actions in
// one transaction: a restricting child refuses the delete, cascading
// children are deleted first through their own relation managers. Any
// failure rolls the whole delete back. A file without such actions needs
// no transaction, so its delete works on every driver that can delete.
#pragma once

#include "runtime/app/file_manager.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

enum class RefAction { None, Restrict, Cascade };

class RelationManager {
 public:
  explicit RelationManager(FileManager& fm) : fm_(fm) {}
  RelationManager(const RelationManager&) = delete;
  RelationManager& operator=(const RelationManager&) = delete;

  FileManager& file() const { return fm_; }

  // This file is the "one" side; `many` holds the records linked to it.
  // `links` pairs this file's fields with the many side's fields, which are
  // the leading components of `manyKey` in that order.
  RelationManager& addRelation(RelationManager& many, RefAction onDelete, std::string_view manyKey,
                               std::vector<std::pair<std::string, std::string>> links);
  // A partner without referential actions (a lookup): opened with this one.
  RelationManager& addLookup(RelationManager& other);
  const std::vector<RelationManager*>& partners() const { return partners_; }

  // Opens this file and every partner's file reachable from it, each once.
  Level open();
  void close();

  // Deletes the record held by the file manager with the referential
  // actions, in one transaction; a file with no action to apply deletes
  // its record without one. Benign when deleted; Notify when refused or
  // failed (with the message shown) and nothing is deleted.
  Level remove();

  // Is there a record of `many` linked to the record in this file's buffer?
  // (-1 when the read failed.)
  int hasChildren(const RelationManager& many) const;
  // Whether a relation restricts or cascades deletes of this file's records.
  bool hasActions() const;

 private:
  struct Relation {
    RelationManager* many;
    RefAction onDelete;
    int key;
    std::vector<std::pair<int, int>> links;  // (this file's field, many side's field)
  };
  void reachable(std::vector<RelationManager*>& out);
  void cascadeFiles(std::vector<File*>& out);
  // The delete's steps inside the transaction; false after showing why.
  bool removeHeld();
  bool positionOnChildren(const Relation& r) const;
  bool linked(const Relation& r) const;

  FileManager& fm_;
  std::vector<Relation> children_;
  std::vector<RelationManager*> partners_;
  std::vector<std::vector<RelationManager*>> opened_;  // what each open() opened, for close()
};

}  // namespace rt
