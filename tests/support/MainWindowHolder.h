#pragma once

#include "F_Main.h"
#include "NidoraData.h"

#include <memory>

// The main window over data of its own, made as the program makes them: the
// data first, then the window that borrows it; the window goes first. Used
// like a unique_ptr to the window (for tests that link form_main).
class MainWindowHolder
{
public:
    MainWindowHolder() = default;
    MainWindowHolder(const MainWindowHolder &) = delete;
    MainWindowHolder &operator=(const MainWindowHolder &) = delete;
    ~MainWindowHolder() { reset(); }

    // Drops the window and data held, then makes new ones; an error loading
    // the data or making the window escapes, leaving nothing held.
    TFNidora *create()
    {
        reset();
        m_data = std::make_unique<NidoraData>();
        m_window = std::make_unique<TFNidora>(*m_data);
        return m_window.get();
    }
    void reset()
    {
        m_window.reset();
        m_data.reset();
    }

    TFNidora *get() const { return m_window.get(); }
    TFNidora *operator->() const { return m_window.get(); }
    explicit operator bool() const { return m_window != nullptr; }

private:
    std::unique_ptr<NidoraData> m_data;
    std::unique_ptr<TFNidora> m_window;
};
