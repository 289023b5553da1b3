/*
 * A helper thread grabs the X server on its own connection and signals through one mutex and
 * condition variable. The constructor waits until the grab is held. letGo sets letGoAsked and
 * waits for done, and the destructor joins the thread before closing the connection.
 */
#include "support/LaggingXServer.h"

#include <X11/Xlib.h>

#include <chrono>

namespace TestSupport
{
LaggingXServer::LaggingXServer (int longestHoldMilliseconds)
{
    auto* connection = XOpenDisplay (nullptr);
    // Without a display no thread starts; letGo then returns at once because display stays null.
    if (connection == nullptr)
        return;
    display = connection;
    holder = std::thread ([this, longestHoldMilliseconds] { hold (longestHoldMilliseconds); });
    std::unique_lock<std::mutex> lock (mutex);
    changed.wait (lock, [this] { return held || done; });
}

LaggingXServer::~LaggingXServer()
{
    letGo();
    if (holder.joinable())
        holder.join();
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}

void LaggingXServer::letGo()
{
    std::unique_lock<std::mutex> lock (mutex);
    letGoAsked = true;
    changed.notify_all();
    changed.wait (lock, [this] { return done || display == nullptr; });
}

void LaggingXServer::hold (int longestHoldMilliseconds)
{
    auto* connection = static_cast<Display*> (display);
    XGrabServer (connection);
    // The grab is in force once the server has answered after it.
    XSync (connection, False);
    {
        std::unique_lock<std::mutex> lock (mutex);
        held = true;
        changed.notify_all();
        // The hold ends when letGo asks or when the longest hold has passed, whichever comes
        // first.
        changed.wait_for (lock, std::chrono::milliseconds (longestHoldMilliseconds), [this] { return letGoAsked; });
    }
    XUngrabServer (connection);
    XSync (connection, False);
    const std::lock_guard<std::mutex> lock (mutex);
    done = true;
    changed.notify_all();
}
} // namespace TestSupport
