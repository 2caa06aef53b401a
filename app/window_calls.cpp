/*
 * Adapters that let a command running off the window's thread use the window's status box,
 * settings fields, message boxes and test-mode lock. Each method wraps the one matching call on
 * the wrapped object in a lambda and passes it to onWindowThread. That call runs the lambda at
 * once when already on the window's thread, and otherwise blocks until the window's thread has run
 * it. Getters return the value the lambda produced there.
 */
#include "app/window_calls.h"

namespace mv4700 {

void StatusBoxOnWindow::clear() {
  onWindowThread(window_, [this] { box_.clear(); });
}

void StatusBoxOnWindow::printLine(const std::string& utf8Text) {
  // Capturing the text by reference works only because onWindowThread does not return until the
  // lambda has run, so the caller's string is still alive when it is read.
  onWindowThread(window_, [this, &utf8Text] { box_.printLine(utf8Text); });
}

void StatusBoxOnWindow::printOpen(const std::string& utf8Text) {
  onWindowThread(window_, [this, &utf8Text] { box_.printOpen(utf8Text); });
}

void StatusBoxOnWindow::refresh() {
  onWindowThread(window_, [this] { box_.refresh(); });
}

void StatusBoxOnWindow::refreshAll() {
  onWindowThread(window_, [this] { box_.refreshAll(); });
}

int StatusBoxOnWindow::printX() const {
  // Read on the window's thread as well, so the position already includes every print this thread
  // sent before it.
  return onWindowThread(window_, [this] { return box_.printX(); });
}

int StatusBoxOnWindow::printY() const {
  return onWindowThread(window_, [this] { return box_.printY(); });
}

void StatusBoxOnWindow::setTextColor(Rgb color) {
  onWindowThread(window_, [this, color] { box_.setTextColor(color); });
}

std::string FieldsOnWindow::text(Field f) const {
  // For a non-void result, onWindowThread starts from a value-initialised string that the queued
  // call overwrites, and returns that copy.
  return onWindowThread(window_, [this, f] { return fields_.text(f); });
}

void FieldsOnWindow::setText(Field f, const std::string& text) {
  onWindowThread(window_, [this, f, &text] { fields_.setText(f, text); });
}

std::string FieldsOnWindow::tag(Field f) const {
  return onWindowThread(window_, [this, f] { return fields_.tag(f); });
}

void FieldsOnWindow::setTag(Field f, const std::string& tag) {
  onWindowThread(window_, [this, f, &tag] { fields_.setTag(f, tag); });
}

int FieldsOnWindow::value(Field f) const {
  return onWindowThread(window_, [this, f] { return fields_.value(f); });
}

void FieldsOnWindow::setValue(Field f, int value) {
  onWindowThread(window_, [this, f, value] { fields_.setValue(f, value); });
}

bool FieldsOnWindow::enabled(Field f) const {
  return onWindowThread(window_, [this, f] { return fields_.enabled(f); });
}

void FieldsOnWindow::setEnabled(Field f, bool on) {
  onWindowThread(window_, [this, f, on] { fields_.setEnabled(f, on); });
}

bool FieldsOnWindow::visible(Field f) const {
  return onWindowThread(window_, [this, f] { return fields_.visible(f); });
}

void FieldsOnWindow::setVisible(Field f, bool on) {
  onWindowThread(window_, [this, f, on] { fields_.setVisible(f, on); });
}

Dialogs::Answer DialogsOnWindow::show(Icon icon, Buttons buttons, const std::string& utf8Title,
                                      const std::string& utf8Text) {
  // Everything is captured by reference, the title and text included; the blocking wait keeps them
  // valid until the box returns its answer.
  return onWindowThread(window_, [&] { return dialogs_.show(icon, buttons, utf8Title, utf8Text); });
}

void TestWindowOnWindow::setTestingLabelVisible(bool visible) {
  onWindowThread(window_, [this, visible] { lock_.setTestingLabelVisible(visible); });
}

void TestWindowOnWindow::setFileAndProgMenusEnabled(bool enabled) {
  onWindowThread(window_, [this, enabled] { lock_.setFileAndProgMenusEnabled(enabled); });
}

}  // namespace mv4700
