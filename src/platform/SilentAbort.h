#pragma once

// Thrown by the waits once the application has been asked to terminate. It
// unwinds every action and run in progress; the entry points that Qt calls
// catch it, so it never crosses Qt's event dispatch. Deliberately not derived
// from std::exception: no generic handler may swallow it by accident.
class SilentAbort {};
