// Second run, same profile: the value the first run kept.
return localStorage.getItem('probe.persisted');
