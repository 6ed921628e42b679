# List controllers (the table model over a live list of records) and the widget binder.
target_sources(kolvar_platform PRIVATE
    boundvalue.cpp boundvalue.h
    listcontroller.cpp listcontroller.h
    recordlistref.cpp recordlistref.h
)

target_sources(kolvar_ui PRIVATE
    binder.cpp binder.h
)
