# Settings, alerts, panels, notifications and the localisation table.
target_sources(kolvar_platform PRIVATE
    alerts.cpp alerts.h
    localization.cpp localization.h
    longwork.cpp longwork.h
    notificationcenter.cpp notificationcenter.h
    panels.cpp panels.h
    scriptedalerts.cpp scriptedalerts.h
    scriptedlongwork.cpp scriptedlongwork.h
    scriptedpanels.cpp scriptedpanels.h
    slicedsnapshot.h
    settings.cpp settings.h
    settingswritergate.cpp settingswritergate.h
    uitext.cpp uitext.h
    workspace.cpp workspace.h
)

# The German localisation table. For a static library Qt builds the resource into an object
# library that every program linking kolvar_platform takes in, so the table registers itself.
qt_add_resources(kolvar_platform "kolvar_localization"
    PREFIX "/"
    BASE ${CMAKE_SOURCE_DIR}/resources
    FILES ${CMAKE_SOURCE_DIR}/resources/localization/de.json
)

target_sources(kolvar_ui PRIVATE
    dialogpanels.cpp dialogpanels.h
    messageboxalerts.cpp messageboxalerts.h
    progressdialoglongwork.cpp progressdialoglongwork.h
)
