#pragma once

#include "statements/keyedcollection.h"

namespace strategic {

// The break-even analysis of one year of a run; all 0 when made.
class C_AnalisisPM
{
public:
    double Ingresos_Explotacion = 0.0;
    double Costes_fijos = 0.0;
    double Costes_Variables = 0.0;
    double Total_Costes = 0.0;
    double Margen_Contribucion = 0.0;
    double Punto_Muerto = 0.0;
    double Indice_Eficiencia_Comercial = 0.0;
    double Indice_absorcion_cargas_fijas = 0.0;
    double Indice_Seguridad_costes_variables = 0.0;
    double Indice_Seguridad_Cargas_estructura = 0.0;
};

// Five items keyed "Año 1" to "Año 5", one per year position of the run.
class c_analisisPMs : public statements::KeyedCollection<C_AnalisisPM>
{
};

} // namespace strategic
