// What the main window shows at first start, week 1, as shipped in
// tables/content/esami.json and progressi.json; bench/startup_samecontent.cpp
// shows them as they are. Remade by hand when the shipped week 1 changes.
#pragma once

#include <QString>

inline QString firstExamTitle() { return QStringLiteral(R"(Entro la 13ª settimana)"); }
inline QString firstExams() { return QStringLiteral(R"(Primo bilancio di salute entro 10 settimane, se puoi; in tutto almeno 8 bilanci
Emocromo; gruppo sanguigno AB0 e Rh; test di Coombs indiretto per tutte
Glicemia a digiuno, transaminasi (ALT), talassemia (se non già fatto), esame delle urine
Toxoplasmosi e CMV (IgG e IgM), sifilide (per te e per il partner), HIV, epatite C (HCV)
Rosolia: test non più consigliato; se non sei vaccinata, vaccino MPR dopo il parto
Ecografia del primo trimestre: stabilisce l'epoca e cerca già le malformazioni maggiori
Test combinato, da 11+0 a 13+6 settimane: gratuito per tutte, a qualsiasi età
Test del DNA fetale: gratuito o a pagamento secondo la tua Regione
Villocentesi o amniocentesi su indicazione (rischio alto, familiarità, ecografia anomala)
Screening del collo dell'utero, se non sei in regola; clamidia e gonorrea se a rischio
Se sei Rh negativa: anti-D entro 72 ore da perdite di sangue, aborto, gravidanza
  extrauterina, villocentesi o amniocentesi, traumi alla pancia
Vaccino antinfluenzale nella stagione influenzale; anti-COVID-19 in qualsiasi trimestre
Indicazioni generali: concorda il tuo programma con l'ostetrica o il medico che ti segue)"); }
inline QString firstProgress() { return QStringLiteral(R"(Le settimane di gravidanza si contano dal primo giorno dell'ultima mestruazione, non dal concepimento: qui ogni numero indica le settimane già compiute da quella data. In questa settimana, quindi, il bambino non c'è ancora e non sei ancora incinta.

Il tuo corpo però si sta già preparando. Nelle ovaie alcuni follicoli crescono e uno di loro porterà a maturazione la cellula uovo del mese; intanto l'endometrio, il rivestimento interno dell'utero, torna a ispessirsi dopo il ciclo. In un ciclo regolare di 28 giorni l'ovulazione arriva verso il quattordicesimo giorno, cioè all'inizio della prossima settimana: solo da quel momento il concepimento diventa possibile.

Consiglio: se desideri un bambino, comincia a prendere acido folico, 0,4 mg al giorno, da almeno un mese prima del concepimento fino alla fine del terzo mese; riduce il rischio di difetti del tubo neurale. È anche il momento giusto per rinunciare all'alcol, di cui in gravidanza nessuna quantità è sicura, e per smettere di fumare: il Telefono verde contro il fumo, 800 554088, è gratuito. In cucina usa il sale iodato, poco ma sempre quello.

Informazioni generali: non sostituiscono il parere della tua ostetrica o del tuo medico, a cui rivolgerti per ogni dubbio.)"); }
