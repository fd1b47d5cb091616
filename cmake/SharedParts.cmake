# The parts that the Linux and the Windows product both build from the same
# sources: the engine, its plug-ins and the application library with what it
# is made of, and the command-line updater. Included from the top level of
# either build.
add_subdirectory(engine)
add_subdirectory(plugins/serial_port)
add_subdirectory(plugins/window_size)
add_subdirectory(dynamic_library)
add_subdirectory(files)
add_subdirectory(cryptor)
add_subdirectory(app)
add_subdirectory(flash)
