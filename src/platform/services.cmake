# Settings, alerts, panels, notifications and the localisation table.
target_sources(kolvar_core PRIVATE
    settings.cpp settings.h
)
