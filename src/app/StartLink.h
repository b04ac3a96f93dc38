// What a link the game starts with (host --open-mix, or a page's "#mix=" handed over before the
// start) opens: a shared mix, replayed. Set before the host runs, by both the desktop and the
// browser entry points.
#pragma once

void OpenStartLinksAsMixes();
