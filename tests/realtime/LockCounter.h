#pragma once

// Mutex locks taken by the calling thread so far (pthread_mutex_lock and
// pthread_mutex_trylock, whoever calls them: the program, the framework, a
// plug-in module it loaded).
long lockCount();
