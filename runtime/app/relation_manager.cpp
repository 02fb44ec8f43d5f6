/*
 * Links file managers into a graph that is opened together, and deletes a record along with what
 * depends on it. Partners, recorded on both sides, decide which files open() reaches; child
 * relations, recorded on the "one" side, decide what a delete does. remove() opens the files,
 * starts a transaction where actions exist, and lets removeHeld() work down through the children
 * by recursion. The relations share the file managers' buffers and held positions, so the steps
 * save and restore these around their reads.
 */
#include "runtime/app/relation_manager.h"

#include "runtime/files/errors.h"

#include <algorithm>
#include <stdexcept>

namespace rt {

namespace {

void addPartner(std::vector<RelationManager*>& v, RelationManager* p) {
  if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}

}  // namespace

RelationManager& RelationManager::addRelation(RelationManager& many, RefAction onDelete, std::string_view manyKey,
                                              std::vector<std::pair<std::string, std::string>> links) {
  const Layout& mine = fm_.layout();
  const Layout& theirs = many.fm_.layout();
  Relation r{&many, onDelete, theirs.keyIndex(manyKey), {}};
  // Key and links are checked before anything is stored, so a bad name throws without leaving half
  // a relation behind.
  if (r.key < 0) throw std::invalid_argument("no key " + std::string(manyKey) + " in " + theirs.label);
  for (auto& [a, b] : links) {
    int fa = mine.fieldIndex(a), fb = theirs.fieldIndex(b);
    if (fa < 0 || fb < 0) throw std::invalid_argument("no link field " + a + " = " + b);
    r.links.push_back({fa, fb});
  }
  children_.push_back(std::move(r));
  // Being partners both ways lets a window start from either file and still get the other one
  // opened.
  addPartner(partners_, &many);
  addPartner(many.partners_, this);
  return *this;
}

RelationManager& RelationManager::addLookup(RelationManager& other) {
  addPartner(partners_, &other);
  addPartner(other.partners_, this);
  return *this;
}

void RelationManager::reachable(std::vector<RelationManager*>& out) {
  out.push_back(this);
  // The list grows while it is walked, so it is indexed and not iterated. addPartner() skips
  // managers already in it, which ends the walk even where partners point back at each other.
  for (size_t i = 0; i < out.size(); ++i)
    for (RelationManager* p : out[i]->partners_) addPartner(out, p);
}

Level RelationManager::open() {
  std::vector<RelationManager*> all;
  reachable(all);
  std::vector<RelationManager*> opened;
  Level own = Level::Benign;
  for (RelationManager* r : all) {
    // A partner that cannot be opened has said so; the window goes on
    // without it. Its own file failing fails the open.
    Level l = r->fm_.open();
    if (l == Level::Benign) opened.push_back(r);
    else if (r == this) own = l;
  }
  if (own != Level::Benign) {
    for (RelationManager* r : opened) r->fm_.close();
    return own;
  }
  // Calls to open() may nest: each pushes its own list and close() pops the latest, so a file is
  // closed as often as it was opened here.
  opened_.push_back(std::move(opened));
  return Level::Benign;
}

void RelationManager::close() {
  if (opened_.empty()) return;
  auto last = std::move(opened_.back());
  opened_.pop_back();
  for (auto it = last.rbegin(); it != last.rend(); ++it) (*it)->fm_.close();
}

// --------------------------------------------------------------- children

bool RelationManager::positionOnChildren(const Relation& r) const {
  FileManager& child = r.many->fm_;
  const Layout& cl = child.layout();
  // Clearing first keeps leftovers of an earlier record out of the key fields that are set next.
  child.file().clear();
  const KeyDesc& k = cl.keys[size_t(r.key)];
  // Components after the links start lowest, so the first child is found.
  for (size_t j = r.links.size(); j < k.components.size(); ++j) {
    const FieldDesc& g = cl.fields[size_t(k.components[j].field)];
    // In a descending component the highest value sorts first. For links on an order number
    // followed by a line number, this puts the start before the first line of that order.
    k.components[j].descending ? setFieldHighest(g, child.buffer()) : setFieldLowest(g, child.buffer());
  }
  try {
    for (auto& [mine, theirs] : r.links)
      copyField(fm_.layout(), fm_.layout().fields[size_t(mine)], fm_.buffer(), cl.fields[size_t(theirs)],
                child.buffer());
  } catch (const FieldOverflow&) {
    child.file().fail(err::InvalidRecordDeclaration, "link value does not fit");
    return false;
  }
  // This just sets the starting place; the caller reads with next() and must then test linked(),
  // because the record found may belong to another parent.
  return child.file().setAt(r.key);
}

bool RelationManager::linked(const Relation& r) const {
  const FileManager& child = r.many->fm_;
  for (auto& [mine, theirs] : r.links)
    if (!sameValue(fm_.layout(), fm_.layout().fields[size_t(mine)], fm_.buffer(), child.layout(),
                   child.layout().fields[size_t(theirs)], child.buffer()))
      return false;
  return true;
}

int RelationManager::hasChildren(const RelationManager& many) const {
  for (const Relation& r : children_) {
    if (r.many != &many) continue;
    FileManager& child = r.many->fm_;
    // The child's buffer may hold a record its own window is showing, so it is put back whatever
    // the outcome.
    std::string theirs = child.saveBuffer();
    int found;
    if (!positionOnChildren(r)) found = -1;
    else if (child.file().next()) found = linked(r) ? 1 : 0;
    else found = child.file().errorCode() == err::RecordNotAvailable ? 0 : -1;
    child.restoreBuffer(theirs);
    return found;
  }
  return 0;
}

void RelationManager::cascadeFiles(std::vector<File*>& out) {
  // A file already listed stops the recursion, so cascades that lead back to an earlier file end
  // and each file joins the transaction once.
  if (std::find(out.begin(), out.end(), &fm_.file()) != out.end()) return;
  out.push_back(&fm_.file());
  for (auto& r : children_)
    if (r.onDelete == RefAction::Cascade) r.many->cascadeFiles(out);
}

bool RelationManager::removeHeld() {
  // The position is kept locally because a cascade in a file related to itself calls hold() on
  // this same file manager.
  int64_t pos = fm_.held().position;
  if (pos == 0 || !fm_.file().reget(pos)) {
    if (pos == 0) fm_.file().fail(err::RecordNotAvailable);
    errorManager().show(Msg::DeleteError, fm_.args());
    return false;
  }
  // Relations run in the order they were added, so a Restrict may refuse after an earlier Cascade
  // has deleted records; the rollback in remove() brings those back.
  for (const Relation& r : children_) {
    FileManager& child = r.many->fm_;
    if (r.onDelete == RefAction::Restrict) {
      // A failed read gives -1 and refuses the delete too, since it cannot show that there are no
      // children.
      int h = hasChildren(*r.many);
      if (h != 0) {
        errorManager().show(h > 0 ? Msg::RestrictDelete : Msg::DeleteError, child.args());
        return false;
      }
    } else if (r.onDelete == RefAction::Cascade) {
      std::string theirs = child.saveBuffer();
      for (;;) {
        // The search starts over after each delete, because the next child has then become the
        // first. Three linked lines take four searches, the last finding no linked record.
        bool more = positionOnChildren(r) && child.file().next();
        if (!more) {
          if (child.file().errorCode() == err::RecordNotAvailable) break;
          errorManager().show(Msg::DeleteError, child.args());
          child.restoreBuffer(theirs);
          return false;
        }
        if (!linked(r)) break;
        // The recursive removeHeld() takes its record from the held position, so the child must be
        // held before the call; its own children go first in turn.
        child.hold(child.file().position());
        if (!r.many->removeHeld()) {
          child.restoreBuffer(theirs);
          return false;
        }
      }
      child.restoreBuffer(theirs);
    }
  }
  // The children's steps may have read this file too (a file related to
  // itself); take the record again before deleting it.
  if (!fm_.file().reget(pos) || !fm_.file().del()) {
    errorManager().show(Msg::DeleteError, fm_.args());
    return false;
  }
  return true;
}

bool RelationManager::hasActions() const {
  for (const Relation& r : children_)
    if (r.onDelete != RefAction::None) return true;
  return false;
}

Level RelationManager::remove() {
  // A failed open() has already closed what it opened, so returning here needs no close().
  if (open() != Level::Benign) return Level::Notify;
  std::string mine = fm_.saveBuffer();
  std::vector<File*> files;
  cascadeFiles(files);
  Level result = Level::Benign;
  if (!hasActions()) {
    // One record of one file: the driver's delete is the whole step, so a
    // driver without transactions (the DDF files') deletes just as well.
    if (!removeHeld()) result = Level::Notify;
  } else if (!beginTransaction(files)) {
    MsgArgs a = fm_.args();
    a.errorText = errorText();
    a.errorCode = errorCode();
    errorManager().show(Msg::TransactionError, a);
    result = Level::Notify;
  } else if (!removeHeld()) {
    rollbackTransaction();
    result = Level::Notify;
  } else if (!commitTransaction()) {
    // The error is copied before the rollback so that the message reports why the commit failed.
    MsgArgs a = fm_.args();
    a.errorText = errorText();
    a.errorCode = errorCode();
    rollbackTransaction();
    errorManager().show(Msg::DeleteError, a);
    result = Level::Notify;
  }
  fm_.restoreBuffer(mine);
  // Position 0 means nothing is held, so another remove() is refused until a record is held again.
  // After a failure the hold stays as the steps left it.
  if (result == Level::Benign) fm_.hold(0);
  close();
  return result;
}

}  // namespace rt
