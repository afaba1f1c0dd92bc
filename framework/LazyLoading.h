#pragma once

// Parts of the windows that are not on screen when they open (the date
// pickers' calendars, the windows shown only on request) are made the first
// time they are needed, so that start-up pays only for what the main window
// shows. With lazy loading off everything is made up front, as the windows
// are: what is shown must be the same either way. Off when the environment
// sets NIDORA_LAZY_LOADING=0.
namespace LazyLoading {

bool enabled();
// For the rest of the process; windows already made keep their state.
void setEnabled(bool enabled);

} // namespace LazyLoading
