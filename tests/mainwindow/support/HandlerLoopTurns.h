// Counts the turns of the event loop (the dispatcher's awake() and aboutToBlock()) taken while a
// handler of the main window runs (its dispatcher's Depth() > 0): a handler that turns the loop
// lets the user's clicks run inside it, past the job gate.
#pragma once
#include <QAbstractEventDispatcher>
#include <QMetaObject>

#include "mainwindow/Corvesta.h"

namespace mwtest {

class HandlerLoopTurns {
 public:
  HandlerLoopTurns() {
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
    awake_ = QObject::connect(d, &QAbstractEventDispatcher::awake, [this] { Note(); });
    block_ = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [this] { Note(); });
  }
  ~HandlerLoopTurns() {
    QObject::disconnect(awake_);
    QObject::disconnect(block_);
  }
  HandlerLoopTurns(const HandlerLoopTurns&) = delete;
  HandlerLoopTurns& operator=(const HandlerLoopTurns&) = delete;

  // Turns taken inside a handler, and turns seen at all (the counting works).
  int InHandlers() const { return inHandlers_; }
  int All() const { return all_; }

 private:
  void Note() {
    ++all_;
    if (Corvesta && Corvesta->Events.Depth() > 0) ++inHandlers_;
  }
  QMetaObject::Connection awake_, block_;
  int inHandlers_ = 0, all_ = 0;
};

}  // namespace mwtest
