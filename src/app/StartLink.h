// What a run launched to open something opens: the mix of --render-mix, the link or file of
// --open-mix, or a page's "#mix=" link handed over before the start: a shared mix, replayed. Set
// before the host runs, by both the desktop and the browser entry points.
#pragma once

void OpenStartLinksAsMixes();
