#pragma once

// Locks taken by the calling thread so far, whoever takes them: the program,
// the framework, a plug-in module it loaded (through CountedModule). On
// Linux the C library's mutex calls (pthread_mutex_lock and
// pthread_mutex_trylock); on Windows winpthreads' mutex calls, the system's
// critical sections and slim reader/writer locks, and its waits.
long lockCount();
