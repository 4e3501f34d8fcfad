// First run: keeps a value in the private origin's local storage.
localStorage.setItem('probe.persisted', 'kept across runs');
return localStorage.getItem('probe.persisted');
